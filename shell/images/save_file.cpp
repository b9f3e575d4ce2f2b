/*
 * Turns a chosen path's text into a usable target, replaces the target's contents in one step, and
 * holds a grant for a single path. save_target works on the text alone and does not touch the
 * disk. write_file_replacing keeps the first failure in `error`, and the steps up to the rename,
 * except the close, run only while it is 0.
 */
#include "save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "core/white_space.h"
#include "image_data.h"

namespace velmora::images {

namespace {

// Matches "C:", "C:\" and "C:/" but not "C:\a.png". POSIX paths know no drives, so "C:" would
// otherwise pass in save_target as an ordinary file name.
bool is_bare_drive(std::string_view text) {
    const bool drive = text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) != 0 &&
                       text[1] == ':';
    return drive && (text.size() == 2 || (text.size() == 3 && (text[2] == '\\' || text[2] == '/')));
}

std::string write_error(int error) {
    return std::string(kWriteFailedPrefix) + std::strerror(error);
}

}  // namespace

std::optional<std::filesystem::path> save_target(std::string_view text) {
    const auto trimmed = core::trim_white_space(text);
    if (trimmed.empty() || is_bare_drive(trimmed)) return std::nullopt;
    const std::filesystem::path path(trimmed);
    const auto name = path.filename();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return path;
}

std::optional<std::string> write_file_replacing(const std::filesystem::path& target,
                                                std::span<const uint8_t> bytes) {
    const auto folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    // The same folder keeps both names on one file system, which rename needs. mkostemp overwrites
    // the six X's in place, hence the writable string.
    std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return write_error(errno);
    int error = 0;
    std::size_t written = 0;
    while (error == 0 && written < bytes.size()) {
        const auto n = ::write(fd, bytes.data() + written, bytes.size() - written);
        // EINTR leaves `error` and `written` unchanged, so the same bytes are tried again; a short
        // write only advances the offset.
        if (n < 0 && errno != EINTR) error = errno;
        if (n > 0) written += static_cast<std::size_t>(n);
    }
    // mkostemp makes the file 0600; an image is an ordinary document of the agent's.
    if (error == 0 && fchmod(fd, 0644) != 0) error = errno;
    // Flushed before the rename, so a disk error appears while the old file is still in place.
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return write_error(error);
    }
    return std::nullopt;
}

void SaveDialogGrant::record(std::string_view chosen) {
    const std::lock_guard lock(mutex_);
    chosen_ = std::filesystem::path(core::trim_white_space(chosen)).lexically_normal();
}

bool SaveDialogGrant::take(const std::filesystem::path& target) {
    const std::lock_guard lock(mutex_);
    // The comparison is lexical: /a/./b.png matches /a/b.png, but symbolic links are not resolved.
    // A mismatch leaves the grant in place.
    if (!chosen_ || *chosen_ != target.lexically_normal()) return false;
    chosen_.reset();
    return true;
}

}  // namespace velmora::images
