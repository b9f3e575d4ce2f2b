#pragma once

#include "nimbrel/base/commands.h"
#include "notification_open.h"

namespace velmora::notify {

// The hand-over of a toast click to the page of "main". The state outlives the table.
nimbrel::CommandTable commands(NotificationOpenState& state);

}  // namespace velmora::notify
