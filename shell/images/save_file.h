#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora::images {

// The trimmed path when its last component is a name; nothing for an empty text, a root, a bare
// drive, a folder path ending in a separator or a last component "." or "..".
std::optional<std::filesystem::path> save_target(std::string_view text);

// Writes the bytes to a temporary file beside the target and renames it into place, so a failed
// write leaves the old file as it was. The error text ("图片写入失败：" + reason), or nothing.
std::optional<std::string> write_file_replacing(const std::filesystem::path& target,
                                                std::span<const uint8_t> bytes);

// The path the agent last chose in the shell's own save dialog; a save takes it once, so a page
// cannot write anywhere the agent did not choose.
class SaveDialogGrant {
  public:
    void record(std::string_view chosen);
    // True, and the grant used up, when the target is the path last chosen.
    bool take(const std::filesystem::path& target);

  private:
    std::mutex mutex_;
    std::optional<std::filesystem::path> chosen_;
};

}  // namespace velmora::images
