#pragma once

#include "nimbrel/base/allowed_operations.h"

namespace velmora::config {

// The operations of each window's page: the main window's for the web client, and for the tray
// popup only listening, so that the shell can send it its snapshots.
nimbrel::AllowedOperations window_operations();

}  // namespace velmora::config
