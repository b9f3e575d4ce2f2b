/*
 * Speaks a notice through a Speaker and folds both ways it can fail, a failed start and a non-zero
 * exit code, into one error text; no value means success or a blank text.
 */
#include "speech.h"

#include <cstdio>

#include "core/white_space.h"

namespace velmora::notify {

std::string exit_status_text(int exit_code) {
    // Read as unsigned, -1 is printed as "0xffffffff", while 1 stays decimal.
    const auto code = static_cast<uint32_t>(exit_code);
    if ((code & 0x80000000U) == 0) return "exit code: " + std::to_string(code);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", code);
    return std::string("exit code: 0x") + hex;
}

nimbrel::MaybeError speak_notice(Speaker& speaker, std::string_view text) {
    const std::string_view trimmed = core::trim_white_space(text);
    if (trimmed.empty()) return std::nullopt;
    const ProcessOutcome outcome = speaker.speak(std::string(trimmed));
    if (const auto* error = std::get_if<std::string>(&outcome)) return *error;
    const int code = std::get<int>(outcome);
    if (code != 0) return kSpeechExited + exit_status_text(code);
    return std::nullopt;
}

}  // namespace velmora::notify
