#pragma once

#include "diagnostics.h"
#include "nimbrel/base/command_args.h"

// The argument kind of "log_diagnostic": the object {event, detail} (other keys ignored) or the
// two-element array [event, detail]; a null detail is none.
template <>
struct nimbrel::ArgKind<velmora::core::DiagnosticPayload> {
    static velmora::core::DiagnosticPayload read(const nlohmann::json& value);
};
