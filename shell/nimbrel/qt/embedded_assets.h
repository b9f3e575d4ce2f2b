#pragma once

#include "nimbrel/base/app_config.h"

namespace nimbrel {

// The table of the embedded web client's files, each path with a leading "/".
EmbeddedAssets embedded_assets();

}  // namespace nimbrel
