#pragma once

#include "sound_player.h"
#include "speech.h"
#include "toaster.h"
#include "toasts.h"

namespace velmora::notify {

// The desktop's layers behind the notice commands; the program hands the Linux ones, the tests
// their fakes. They outlive the command table.
struct Platform {
    Toaster& toaster;
    SoundPlayer& player;
    Speaker& speaker;
    SoundLocations locations;
    Clock now_ms = system_now_ms;
};

}  // namespace velmora::notify
