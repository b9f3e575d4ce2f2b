#pragma once

#include <string>
#include <string_view>

#include "nimbrel/base/window_handle.h"
#include "sound_player.h"

namespace velmora::notify {

inline constexpr const char* kSpeechExited = "Windows speech exited with status ";

// The desktop's speech engine: speaks the text as data (never as code) and returns when the
// speech has ended.
class Speaker {
  public:
    virtual ~Speaker() = default;
    virtual ProcessOutcome speak(const std::string& text) = 0;
};

// "exit code: N", the code in hexadecimal after "0x" when its top bit is set.
std::string exit_status_text(int exit_code);

// "speak_notice": the trimmed text aloud; a blank text starts nothing.
nimbrel::MaybeError speak_notice(Speaker& speaker, std::string_view text);

}  // namespace velmora::notify
