#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::notify {

inline constexpr const char* kToastGroup = "dodavavi-msgs";
inline constexpr const char* kToastIdsMissing =
    "Windows 会话通知缺少 conversationId 或 notificationScope";
inline constexpr uint64_t kToastLifetimeMs = 60000;

// The 64-bit FNV-1a hash of the UTF-8 bytes, as 16 lower-case hex digits.
std::string conversation_toast_tag(std::string_view trimmed_conversation_id);

// &, <, >, " and ' replaced by their entities; nothing else changed.
std::string escape_toast_xml(std::string_view text);

// The body as a notification server is sent it: escaped for a server that reads markup in
// bodies (it advertises "body-markup"), as it is for one that shows the text as sent.
std::string toast_body_for_server(std::string_view body, bool server_reads_markup);

// When a toast submitted at `now_ms` expires: 60 s later, or the page's own expiry when that is
// earlier. Nothing when that moment is not after now.
std::optional<uint64_t> toast_expiry(uint64_t now_ms, std::optional<uint64_t> expires_at_ms);

// A system failure as the commands answer it: "message (code)", or the code alone when the
// system gives no message.
std::string toast_error_text(std::string_view message, std::string_view code);

}  // namespace velmora::notify
