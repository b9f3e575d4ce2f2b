#pragma once

#include "nimbrel/base/allowed_operations.h"

namespace velmora::config {

// The framework operations of each window's page: the main window's for the web client; no other
// window gets any (the tray popup calls only its two commands).
nimbrel::AllowedOperations window_operations();

}  // namespace velmora::config
