/*
 * Gives the fakes the behaviour by which they either record a request or refuse it with an error
 * text. FakeApp looks up the window first and records an event or script only when it can be
 * delivered; window and tray icon creation both refuse a name already in use. The helpers at the
 * end create and remove a test's folder and read a file back as lines.
 */
#include "fakes.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace velmora::testing {

nimbrel::MaybeError FakeApp::emit_to(std::string_view label, const std::string& event,
                                     const nlohmann::ordered_json& payload) {
    if (get_window(label) == nullptr) return "window " + std::string(label) + " not found";
    // The window exists here but its page takes no events, which gives a different error. Both
    // refusals return before the push, so `emitted` holds delivered events only.
    if (std::find(unreachable.begin(), unreachable.end(), label) != unreachable.end()) {
        return std::string("the page is gone");
    }
    emitted.push_back({std::string(label), event, payload});
    return std::nullopt;
}

std::vector<Emitted> FakeApp::emitted_of(std::string_view event) const {
    std::vector<Emitted> named;
    for (const auto& sent : emitted) {
        if (sent.event == event) named.push_back(sent);
    }
    return named;
}

nimbrel::MaybeError FakeApp::eval(std::string_view label, const std::string& script) {
    if (get_window(label) == nullptr) return "window " + std::string(label) + " not found";
    evaluated.push_back({std::string(label), script});
    return std::nullopt;
}

std::vector<std::string> FakeApp::window_labels() const {
    std::vector<std::string> labels;
    // The map is ordered by label, so labels come out sorted, not in order of creation.
    for (const auto& [label, window] : windows_) labels.push_back(label);
    return labels;
}

nimbrel::MaybeError FakeApp::create_window(const nimbrel::WindowConfig& config) {
    if (refuse_windows) return std::string("no window can be created");
    // Without this check add_window would replace the existing window and leave pointers from
    // get_window dangling.
    if (windows_.count(config.label) != 0) return "window " + config.label + " exists";
    add_window(config.label);
    created_windows.push_back(config.label);
    return std::nullopt;
}

nimbrel::MaybeError FakeTrayFacility::create_icon(nimbrel::TrayIconSpec spec) {
    if (icons.count(spec.id) != 0) return "tray icon " + spec.id + " exists";
    // The key is copied first because `spec`, with its id, is moved away in the next statement.
    auto id = spec.id;
    icons.emplace(std::move(id), std::make_unique<FakeTrayIcon>(std::move(spec)));
    return std::nullopt;
}

nimbrel::TrayIconHandle* FakeTrayFacility::icon(std::string_view id) {
    const auto it = icons.find(id);
    return it == icons.end() ? nullptr : it->second.get();
}

nimbrel::DecodedImage FakeTrayFacility::decode_png(const std::vector<uint8_t>& bytes) const {
    const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G'};
    // The signature is checked before `decode_error`, so a set error shows only for bytes that
    // begin like a PNG. Four matching bytes are enough; the rest is not looked at.
    if (bytes.size() < signature.size() ||
        !std::equal(signature.begin(), signature.end(), bytes.begin())) {
        return std::string("not a PNG image");
    }
    if (decode_error) return *decode_error;
    return decoded;
}

TempDir::TempDir() {
    // mkdtemp overwrites the six X characters in place, so it needs a writable string, which then
    // holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Gives the owner back the rights a test may have taken from the folder, or its contents could
    // not be removed. Errors go to `ec`, since a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> read_lines(const std::filesystem::path& file) {
    // A file that cannot be opened gives an empty list, not an error. A last line without a line
    // feed still counts as a line.
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace velmora::testing
