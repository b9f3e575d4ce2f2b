#include "fakes.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace velmora::testing {

nimbrel::MaybeError FakeApp::emit_to(std::string_view label, const std::string& event,
                                     const nlohmann::ordered_json& payload) {
    if (get_window(label) == nullptr) return "window " + std::string(label) + " not found";
    emitted.push_back({std::string(label), event, payload});
    return std::nullopt;
}

nimbrel::MaybeError FakeApp::eval(std::string_view label, const std::string& script) {
    if (get_window(label) == nullptr) return "window " + std::string(label) + " not found";
    evaluated.push_back({std::string(label), script});
    return std::nullopt;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> read_lines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace velmora::testing
