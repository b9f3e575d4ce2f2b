#include "commands.h"

#include "diagnostic_payload.h"
#include "diagnostics.h"
#include "lifecycle.h"

namespace velmora::core {

namespace {

using nimbrel::Answer;
using nimbrel::CommandArgs;
using nimbrel::CommandContext;
using nimbrel::read_arg;

Answer log_diagnostic_command(const CommandContext& context, const CommandArgs& call) {
    const auto payload = read_arg<DiagnosticPayload>(call, "payload");
    log_diagnostic(context.app, payload);
    return Answer::null();
}

Answer set_titlebar_color_command(CaptionColorizer& caption, const CommandContext& context,
                                  const CommandArgs& call) {
    const auto hex = read_arg<std::string>(call, "hex");
    FrameworkTitlebarWindow window(context.app, context.window);
    const auto error = set_titlebar_color(context.app, window, caption, hex);
    return error ? Answer::error(*error) : Answer::null();
}

}  // namespace

nimbrel::CommandTable commands(CaptionColorizer& caption) {
    return {
        {"log_diagnostic", {kMainWindow}, {"payload", "event", "detail"}, log_diagnostic_command},
        {"set_titlebar_color",
         {kMainWindow},
         {"hex"},
         [&caption](const CommandContext& context, const CommandArgs& call) {
             return set_titlebar_color_command(caption, context, call);
         }},
    };
}

}  // namespace velmora::core
