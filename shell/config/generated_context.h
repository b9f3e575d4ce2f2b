#pragma once

#include "nimbrel/base/app_config.h"

namespace velmora::config {

// The application context; every value is a constant of the build.
nimbrel::AppContext build_generated_context(nimbrel::EmbeddedAssets assets);

}  // namespace velmora::config
