/*
 * Holds the built-in sound table as JSON text and turns such text into lists of presets, one list
 * per notice kind. Parsing runs in two stages: a callback follows the nesting while the library
 * reads, to spot repeated names, and then the finished value is checked for shape and copied. Any
 * failure in either stage gives nothing at all, never a partly filled result. The small switch
 * functions translate between a kind, its wire name, its file stem and its list.
 */
#include "sound_manifest.h"

#include <vector>

namespace velmora::notify {

namespace {

// The built-in presets, the same table the web client offers.
constexpr std::string_view kManifestText =
    "{\r\n"
    "  \"message\": [\r\n"
    "    { \"id\": \"default\", \"label\": \"系统默认\", \"file\": \"service-desk-dingdong.wav\" "
    "},\r\n"
    "    { \"id\": \"soft-dingdong\", \"label\": \"柔和叮咚\", \"file\": \"soft-dingdong.wav\" "
    "},\r\n"
    "    { \"id\": \"bright-double\", \"label\": \"清脆双音\", \"file\": \"bright-double.wav\" "
    "},\r\n"
    "    { \"id\": \"soft-ping\", \"label\": \"轻提示\", \"file\": \"soft-ping.wav\" },\r\n"
    "    { \"id\": \"message-bell\", \"label\": \"清脆铃声\", \"file\": \"message-bell.wav\" }\r\n"
    "  ],\r\n"
    "  \"newVisitor\": [\r\n"
    "    { \"id\": \"default\", \"label\": \"系统默认\", \"file\": \"new-visitor.wav\" },\r\n"
    "    { \"id\": \"visitor-natural-male\", \"label\": \"自然男声\", \"file\": "
    "\"mandarin-male.wav\" }\r\n"
    "  ],\r\n"
    "  \"queue\": [\r\n"
    "    { \"id\": \"default\", \"label\": \"系统默认\", \"file\": \"new-visitor.wav\" },\r\n"
    "    { \"id\": \"queue-natural-male\", \"label\": \"自然男声\", \"file\": "
    "\"mandarin-male.wav\" },\r\n"
    "    { \"id\": \"queue-chime\", \"label\": \"短铃提醒\", \"file\": \"queue-chime.wav\" }\r\n"
    "  ]\r\n"
    "}\r\n";

// Where a container of the manifest text stands, so that only the members the shell reads are
// checked for repeats and the rest is skipped whatever it holds.
enum class Role { Top, List, Preset, Other };

// One container that is still open during the parse; the callback keeps them as a stack with the
// innermost last. Names are remembered per container, so two presets may each have an "id" without
// counting as a repeat.
struct Frame {
    Role role;
    bool object;
    std::string key;  // the member being read, in an object
    std::vector<std::string> seen;
};

bool is_kind_key(std::string_view key) {
    return key == "message" || key == "newVisitor" || key == "queue";
}

// Under a top object only the three kind names lead to a list, while under a top array each
// container is one. Whatever lies inside a preset is Other, so
// {"id":"a","file":"b","x":{"id":1,"id":2}} holds no repeat that matters.
Role child_role(const Frame& parent) {
    switch (parent.role) {
        case Role::Top:
            return !parent.object || is_kind_key(parent.key) ? Role::List : Role::Other;
        case Role::List:
            return Role::Preset;
        case Role::Preset:
        case Role::Other:
            return Role::Other;
    }
    return Role::Other;
}

// The array form takes exactly two strings, id then file. The object form ignores further members
// such as "label", but both of its names must be present and hold strings.
bool read_preset(const nlohmann::json& value, NoticeSoundPreset& preset) {
    if (value.is_array()) {
        if (value.size() != 2 || !value[0].is_string() || !value[1].is_string()) return false;
        preset = {value[0].get<std::string>(), value[1].get<std::string>()};
        return true;
    }
    if (!value.is_object()) return false;
    const auto id = value.find("id");
    const auto file = value.find("file");
    if (id == value.end() || file == value.end() || !id->is_string() || !file->is_string()) {
        return false;
    }
    preset = {id->get<std::string>(), file->get<std::string>()};
    return true;
}

// One bad entry refuses the whole list. Entries before it have already been added by then, so a
// caller must drop the list on false. An empty array is accepted and gives an empty list.
bool read_list(const nlohmann::json& value, std::vector<NoticeSoundPreset>& list) {
    if (!value.is_array()) return false;
    for (const auto& entry : value) {
        NoticeSoundPreset preset;
        if (!read_preset(entry, preset)) return false;
        list.push_back(std::move(preset));
    }
    return true;
}

}  // namespace

std::string_view stored_notice_sound_manifest() {
    return kManifestText;
}

std::optional<NoticeSoundKind> parse_notice_sound_kind(std::string_view text) {
    if (text == "message") return NoticeSoundKind::Message;
    if (text == "newVisitor") return NoticeSoundKind::NewVisitor;
    if (text == "queue") return NoticeSoundKind::Queue;
    return std::nullopt;
}

std::string_view kind_name(NoticeSoundKind kind) {
    switch (kind) {
        case NoticeSoundKind::Message:
            return "message";
        case NoticeSoundKind::NewVisitor:
            return "newVisitor";
        case NoticeSoundKind::Queue:
            return "queue";
    }
    // Reached only by a value that is none of the enumerators.
    return "message";
}

std::string_view kind_stem(NoticeSoundKind kind) {
    switch (kind) {
        case NoticeSoundKind::Message:
            return "message";
        case NoticeSoundKind::NewVisitor:
            return "new-visitor";
        case NoticeSoundKind::Queue:
            return "queue";
    }
    return "message";
}

// The reference points into this object and is valid only as long as the object and its list stay
// unchanged.
const std::vector<NoticeSoundPreset>& NoticeSoundPresets::of(NoticeSoundKind kind) const {
    switch (kind) {
        case NoticeSoundKind::NewVisitor:
            return new_visitor;
        case NoticeSoundKind::Queue:
            return queue;
        case NoticeSoundKind::Message:
            break;
    }
    return message;
}

std::optional<NoticeSoundPresets> parse_notice_sound_manifest(std::string_view text) {
    // JSON's own white space only: no byte-order mark in front.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
    std::vector<Frame> frames;
    bool repeated = false;
    // Repeats have to be caught while reading: the finished JSON object keeps a single value per
    // name, so a second "message" would silently replace the first and leave no sign of it.
    const auto check = [&frames, &repeated](int /*depth*/, nlohmann::json::parse_event_t event,
                                            nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        switch (event) {
            case Event::object_start:
            case Event::array_start: {
                // The role comes from the parent, so it is worked out before the new frame goes on
                // the stack.
                const Role role = frames.empty() ? Role::Top : child_role(frames.back());
                frames.push_back({role, event == Event::object_start, {}, {}});
                break;
            }
            case Event::object_end:
            case Event::array_end:
                frames.pop_back();
                break;
            case Event::key: {
                // A key occurs only inside an object, whose start has already pushed a frame, so
                // the stack is not empty here.
                Frame& frame = frames.back();
                frame.key = parsed.get<std::string>();
                const bool read =
                    (frame.role == Role::Top && is_kind_key(frame.key)) ||
                    (frame.role == Role::Preset && (frame.key == "id" || frame.key == "file"));
                if (read) {
                    // In {"id":"a","id":"b"} the second "id" finds the first in seen and sets the
                    // flag, which stays set for the rest of the parse.
                    for (const auto& seen : frame.seen) repeated = repeated || seen == frame.key;
                    frame.seen.push_back(frame.key);
                }
                break;
            }
            case Event::value:
                break;
        }
        // False would make the parser discard the value; repeats are judged after the parse
        // instead.
        return true;
    };
    nlohmann::json value;
    try {
        // Throws on malformed JSON, including text left over after the value, and the catch turns
        // that into nothing.
        value = nlohmann::json::parse(text.begin(), text.end(), check);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    if (repeated) return std::nullopt;
    NoticeSoundPresets presets;
    if (value.is_array()) {
        // The array form has no names, so position decides: message, new visitor, queue.
        if (value.size() != 3) return std::nullopt;
        if (!read_list(value[0], presets.message) || !read_list(value[1], presets.new_visitor) ||
            !read_list(value[2], presets.queue)) {
            return std::nullopt;
        }
        return presets;
    }
    if (!value.is_object()) return std::nullopt;
    // All three names must exist before the lookups below, because operator[] on a non-const
    // object inserts a null for a missing name.
    for (const auto* key : {"message", "newVisitor", "queue"}) {
        if (!value.contains(key)) return std::nullopt;
    }
    if (!read_list(value["message"], presets.message) ||
        !read_list(value["newVisitor"], presets.new_visitor) ||
        !read_list(value["queue"], presets.queue)) {
        return std::nullopt;
    }
    return presets;
}

}  // namespace velmora::notify
