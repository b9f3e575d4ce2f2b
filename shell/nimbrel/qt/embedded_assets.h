#pragma once

#include "config/generated_context.h"

namespace nimbrel {

// The table of the embedded web client's files, each path with a leading "/".
velmora::config::EmbeddedAssets embedded_assets();

}  // namespace nimbrel
