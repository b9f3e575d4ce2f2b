#pragma once

#include "nimbrel/base/allowed_operations.h"

namespace velmora::config {

// The operations of the main window's page; no other window gets any.
nimbrel::AllowedOperations main_window_operations();

}  // namespace velmora::config
