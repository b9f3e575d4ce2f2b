#include "diagnostics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "nimbrel/base/app_paths.h"
#include "nimbrel/base/json_text.h"

namespace velmora::core {

namespace {

// The whole line goes out in one append, so lines of concurrent writers never interleave.
void append_line(const std::filesystem::path& file, const std::string& line) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    ::close(fd);
}

}  // namespace

uint64_t timestamp_ms(std::chrono::system_clock::time_point now) {
    const auto since_epoch = now.time_since_epoch();
    if (since_epoch.count() < 0) return 0;
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

std::string diagnostic_line(std::string_view event, const std::optional<nlohmann::json>& detail,
                            uint64_t ts) {
    nlohmann::json line = nlohmann::json::object();
    line["detail"] = detail && !detail->is_null() ? *detail : nlohmann::json::object();
    line["event"] = std::string(event);
    line["ts"] = ts;
    return nimbrel::to_json_text(line) + "\n";
}

void append_diagnostic(const std::filesystem::path& dir, std::string_view event,
                       const std::optional<nlohmann::json>& detail,
                       std::chrono::system_clock::time_point now) {
    try {
        if (!nimbrel::ensure_private_dir(dir)) return;
        append_line(dir / kDiagnosticsFile, diagnostic_line(event, detail, timestamp_ms(now)));
    } catch (...) {
        // A diagnostic never fails the operation that records it.
    }
}

void write_diagnostic(const nimbrel::AppHandle& app, std::string_view event,
                      const std::optional<nlohmann::json>& detail) {
    try {
        const auto dir = app.app_data_dir();
        if (!dir) return;
        append_diagnostic(*dir, event, detail, std::chrono::system_clock::now());
    } catch (...) {
        // As above: the line is lost, the caller goes on.
    }
}

void log_diagnostic(const nimbrel::AppHandle& app, const DiagnosticPayload& payload) {
    write_diagnostic(app, payload.event, payload.detail);
}

}  // namespace velmora::core
