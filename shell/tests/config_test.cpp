/*
 * Pins the values the shell is configured with: the generated context, the table of operations a
 * window may use and the updater's settings. The context tests each build a fresh context and
 * compare its fields with literals, so an intended change of configuration has to be repeated
 * here. The operations are reached by two routes, counted through the context and then sampled
 * case by case from window_operations(). The updater tests hand in the environment as a function
 * and so leave the process's own variables alone, while the last test depends on the key built
 * into the program.
 */
#include <gtest/gtest.h>

#include "config/generated_context.h"
#include "config/updater_settings.h"
#include "config/window_operations.h"
#include "nimbrel/base/minisign.h"

namespace velmora::config {
namespace {

TEST(GeneratedContext, IdentityAndPackage) {
    // Empty braces stand for no embedded pages and no script hashes; neither matters to the
    // identity.
    const auto context = build_generated_context({});
    EXPECT_EQ(context.config.product_name, "Velmora客服");
    EXPECT_EQ(context.config.version, "0.1.47");
    EXPECT_EQ(context.config.identifier, "com.Velmora.sefaro.agent");
    EXPECT_EQ(context.package.name, "Velmora客服");
    // The package carries the version split into numbers, so a new version changes the string
    // above and these three lines.
    EXPECT_EQ(context.package.version.major, 0u);
    EXPECT_EQ(context.package.version.minor, 1u);
    EXPECT_EQ(context.package.version.patch, 47u);
    EXPECT_EQ(context.package.description, "Velmora客服 · 桌面坐席工作台");
    EXPECT_EQ(context.package.package_name, "ondaro");
    EXPECT_FALSE(context.config.content_security_policy.has_value());
    EXPECT_EQ(context.config.build.dev_url, "http://localhost:8002/");
}

TEST(GeneratedContext, OneFramelessCentredMainWindow) {
    const auto context = build_generated_context({});
    // An ASSERT, because the first window is read right after it.
    ASSERT_EQ(context.config.windows.size(), 1u);
    const auto& w = context.config.windows[0];
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(w.title, "");
    // One check for several flags: a failure tells that one of them is off, but not which.
    EXPECT_TRUE(w.create && w.center && w.visible && w.focus && w.focusable);
    EXPECT_EQ(std::make_pair(w.width, w.height), std::make_pair(1440, 820));
    EXPECT_EQ(std::make_pair(w.min_width, w.min_height), std::make_pair(680, 484));
    EXPECT_FALSE(w.max_width || w.max_height || w.x || w.y);
    EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable);
    EXPECT_FALSE(w.decorations);
    EXPECT_TRUE(w.shadow);
    EXPECT_FALSE(w.transparent || w.fullscreen || w.maximized || w.always_on_top ||
                 w.always_on_bottom || w.skip_taskbar || w.content_protected);
    EXPECT_TRUE(w.drag_drop_enabled);
    EXPECT_EQ(w.theme, "light");
    // Red, green, blue and alpha in that order, compared as one list so that a failure prints all
    // four; alpha 255 is opaque.
    EXPECT_EQ(std::vector<int>({w.background_color.red, w.background_color.green,
                                w.background_color.blue, w.background_color.alpha}),
              std::vector<int>({226, 240, 255, 255}));
    EXPECT_FALSE(w.incognito || w.zoom_hotkeys_enabled || w.browser_extensions_enabled ||
                 w.use_https_scheme || w.javascript_disabled);
    EXPECT_TRUE(w.allow_link_preview);
    EXPECT_FALSE(w.devtools || w.background_throttling || w.user_agent || w.data_directory);
}

TEST(GeneratedContext, PluginSettingsIconsAndAssets) {
    // The first inner list holds the page paths and the second the script hashes; both are
    // expected back in context.assets.
    const auto context =
        build_generated_context({{"/index.html", "/tray-menu.html"}, {"'sha256-x'"}});
    const auto& plugins = context.config.plugins;
    EXPECT_EQ(plugins.at("shell").at("open"), true);
    const auto& endpoint = plugins.at("updater").at("endpoints").at(0).get<std::string>();
    // rfind() from position 0 can match only at the very start, so this is a test for the prefix.
    EXPECT_EQ(endpoint.rfind("https://", 0), 0u);
    // 28 is the length of "/uploads/install/latest.json", so this compares the end of the address
    // and leaves the host open. An address shorter than that would make substr() throw.
    EXPECT_EQ(endpoint.substr(endpoint.size() - 28), "/uploads/install/latest.json");
    EXPECT_EQ(plugins.at("updater").at("windows").at("installMode"), "passive");
    // Together with the lookups above this means `shell` and `updater` and no other plugin.
    EXPECT_EQ(plugins.size(), 2u);
    EXPECT_EQ(
        context.config.bundle_icons,
        (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                  "icons/icon.icns", "icons/icon.ico"}));
    EXPECT_EQ(context.default_window_icon.width, 32u);
    EXPECT_EQ(context.default_window_icon.height, 32u);
    // Four bytes for each pixel: 32 * 32 * 4 = 4096.
    EXPECT_EQ(context.default_window_icon.rgba.size(), 4096u);
    EXPECT_EQ(context.assets.paths, (std::vector<std::string>{"/index.html", "/tray-menu.html"}));
    EXPECT_EQ(context.assets.script_hashes.size(), 1u);
}

TEST(AllowedOperations, MainWindowGetsExactly123AndNoOtherWindowAny) {
    const auto allowed = build_generated_context({}).allowed_operations;
    // The number catches an operation added or dropped that the sampled cases below don't name, so
    // it changes with the table.
    EXPECT_EQ(allowed.count("main"), 123u);
    EXPECT_EQ(allowed.count("tray-menu"), 0u);
    // `listen` and `close` are granted to "main" in the cases below, so here it is the window's
    // label alone that decides.
    EXPECT_FALSE(allowed.allows("tray-menu", "event", "listen"));
    EXPECT_FALSE(allowed.allows("tray-menu", "event", "unlisten"));
    EXPECT_FALSE(allowed.allows("tray-menu", "window", "close"));
    EXPECT_EQ(allowed.count("other"), 0u);
}

// One question to the table and its expected answer. The pointers refer to string literals, which
// outlive the parameter list.
struct OperationCase {
    const char* area;
    const char* operation;
    bool allowed;
};

class MainWindowOperation : public ::testing::TestWithParam<OperationCase> {};

TEST_P(MainWindowOperation, FollowsTheTable) {
    const auto& c = GetParam();
    // Asks the table directly, without building a context; the message names the pair, as the
    // generated test names only carry an index.
    EXPECT_EQ(window_operations().allows("main", c.area, c.operation), c.allowed)
        << c.area << "|" << c.operation;
}

// The granted operations come first, then refused ones, several of them neighbours of a granted
// one: the clipboard may be written but not read. The last case differs from the first only in the
// capital of "Window", which shows that names are compared with case.
INSTANTIATE_TEST_SUITE_P(
    Table, MainWindowOperation,
    ::testing::Values(
        OperationCase{"window", "minimize", true}, OperationCase{"window", "toggle_maximize", true},
        OperationCase{"window", "unmaximize", true}, OperationCase{"window", "close", true},
        OperationCase{"window", "start_dragging", true},
        OperationCase{"window", "set_always_on_top", true},
        OperationCase{"window", "set_overlay_icon", true},
        OperationCase{"window", "set_badge_count", true},
        OperationCase{"window", "request_user_attention", true},
        OperationCase{"event", "listen", true}, OperationCase{"clipboard", "write_text", true},
        OperationCase{"dialog", "save", true}, OperationCase{"shell", "open", true},
        OperationCase{"process", "restart", true}, OperationCase{"app", "version", true},
        OperationCase{"window", "hide", false}, OperationCase{"window", "show", false},
        OperationCase{"window", "set_focus", false}, OperationCase{"window", "unminimize", false},
        OperationCase{"window", "set_size", false}, OperationCase{"window", "set_title", false},
        OperationCase{"clipboard", "read_text", false}, OperationCase{"dialog", "open", false},
        OperationCase{"dialog", "message", false}, OperationCase{"process", "exit", false},
        OperationCase{"shell", "execute", false},
        OperationCase{"window-state", "save_window_state", false},
        OperationCase{"Window", "minimize", false}));

}  // namespace
}  // namespace velmora::config

// Only a build with the test hooks lets the environment swap the update source and its key.
TEST(UpdaterSettings, TheEnvironmentCountsOnlyInATestBuild) {
    // Offers a replacement for whatever is asked: the address for the endpoint variable and "a2V5"
    // for every other name.
    const auto environment = [](const char* name) {
        return std::optional<std::string>(std::string(name) == "VELMORA_UPDATE_ENDPOINT"
                                              ? "http://127.0.0.1:9/uploads/install/latest.json"
                                              : "a2V5");
    };
    const auto unset = [](const char*) { return std::optional<std::string>(); };
    // The flag says whether this is a build with test hooks. The three results are hooks with
    // nothing set, hooks with both values set, and no hooks with the same values set.
    const auto configured = velmora::config::updater_settings(true, unset);
    const auto replaced = velmora::config::updater_settings(true, environment);
    const auto release = velmora::config::updater_settings(false, environment);
    EXPECT_EQ(configured.at("endpoints").size(), 1u);
    EXPECT_EQ(configured.at("endpoints").at(0),
              "https://" VELMORA_TEST_UPDATE_HOST "/uploads/install/latest.json");
    EXPECT_EQ(configured.at("pubkey"), VELMORA_TEST_UPDATE_PUBKEY);
    // The address from the environment takes the place of the built-in one and is not added to it,
    // so the list still has one entry.
    EXPECT_EQ(replaced.at("endpoints"),
              nlohmann::json::array({"http://127.0.0.1:9/uploads/install/latest.json"}));
    EXPECT_EQ(replaced.at("pubkey"), "a2V5");
    // Only the source and the key are swapped; the installer settings stay as configured.
    EXPECT_EQ(replaced.at("windows"), configured.at("windows"));
    // Compares the whole object, so without the hooks nothing the environment offers may leak into
    // any field.
    EXPECT_EQ(release, configured);
}

TEST(UpdaterSettings, UpdatesAreOffWithoutAKey) {
    using velmora::config::has_update_key;
    EXPECT_TRUE(has_update_key({{"pubkey", "a2V5"}}));
    EXPECT_FALSE(has_update_key({{"pubkey", ""}}));
    // A key that is null or absent counts as no key and does not raise a type or lookup error.
    EXPECT_FALSE(has_update_key({{"pubkey", nullptr}}));
    EXPECT_FALSE(has_update_key(nlohmann::json::object()));
}

// Configuring checks a release key's length and alphabet; its tests check that the updater can
// read it as a minisign key.
TEST(UpdaterSettings, AKeyBuiltInIsAMinisignKey) {
    const std::string key = VELMORA_TEST_UPDATE_PUBKEY;
    // The key is fixed when the tests are built, and GTEST_SKIP leaves the test here, so a build
    // without one is reported as skipped and not as passed.
    if (key.empty()) GTEST_SKIP() << "a development build without an update key";
    // Gives either the parsed key or a text saying why it can't be read. The text is fetched only
    // when the check fails, so std::get does not throw for a good key.
    const auto parsed = nimbrel::minisign::parse_public_key_setting(key);
    EXPECT_TRUE(std::holds_alternative<nimbrel::minisign::PublicKey>(parsed))
        << std::get<std::string>(parsed);
}
