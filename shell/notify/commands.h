#pragma once

#include "nimbrel/base/commands.h"
#include "notification_open.h"
#include "platform.h"

namespace velmora::notify {

// The hand-over of a toast click to the page of "main"; with a platform also the toasts, notice
// sounds and speech. The state and the platform outlive the table.
nimbrel::CommandTable commands(NotificationOpenState& state, const Platform* platform = nullptr);

}  // namespace velmora::notify
