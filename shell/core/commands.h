#pragma once

#include "nimbrel/base/commands.h"
#include "titlebar_color.h"

namespace velmora::core {

// "log_diagnostic" and "set_titlebar_color", for "main". The caption colouring is the
// platform's and outlives the table.
nimbrel::CommandTable commands(CaptionColorizer& caption);

}  // namespace velmora::core
