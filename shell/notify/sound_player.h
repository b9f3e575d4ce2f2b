#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace velmora::notify {

// The exit code of a helper process, or the error text of its failed start.
using ProcessOutcome = std::variant<int, std::string>;

// The desktop's audio output. Every call returns when the sound has ended (or failed).
class SoundPlayer {
  public:
    enum class Codec { Mp3, Other };

    virtual ~SoundPlayer() = default;
    // True when the file played to its end.
    virtual bool play_file(const std::filesystem::path& path, Codec codec) = 0;
    // The desktop's information sound; true when it played.
    virtual bool beep() = 0;
    // The second way to the same sound, tried when beep() failed.
    virtual ProcessOutcome fallback_beep() = 0;
    virtual void pause(std::chrono::milliseconds length) = 0;
};

// Where the built-in sounds may lie: the framework's resource folder and the running program.
struct SoundLocations {
    std::optional<std::filesystem::path> resource_dir;
    std::optional<std::filesystem::path> executable;
};

}  // namespace velmora::notify
