// The Linux layers of the areas' platform interfaces, which only the program links.
#include <gtest/gtest.h>

#include "core/diagnostics.h"
#include "core/linux/caption_colorizer.h"
#include "fakes.h"

namespace velmora::core {
namespace {

using nlohmann::json;

// The colorizer reports an error here, and set_titlebar_color answers it by taking the frame off
// the window and telling the page by script to draw its own bar. The caller sees no error; the
// reason is found only in the diagnostics line.
TEST(LinuxCaptionColorizer, AFramedWindowFallsBackToTheCustomBarWithoutABuild) {
    testing::TempDir temp;
    testing::FakeApp app{temp.path()};
    auto& main = app.add_window("main");
    FrameworkTitlebarWindow window(app, main);
    const auto caption = linux_desktop::make_caption_colorizer();

    EXPECT_EQ(set_titlebar_color(app, window, *caption, "#e6f0ff"), std::nullopt);
    EXPECT_FALSE(main.decorated);
    ASSERT_EQ(app.evaluated.size(), 1u);
    EXPECT_NE(app.evaluated[0].script.find("windowsTitlebar = 'custom'"), std::string::npos);
    const auto lines = testing::read_lines(temp.path() / kDiagnosticsFile);
    ASSERT_EQ(lines.size(), 1u);
    const auto written = json::parse(lines[0]);
    // Null stands for no build number. The key itself must be there, since indexing a const object
    // by a missing key is undefined.
    EXPECT_EQ(written["detail"]["build"], json());
    EXPECT_EQ(written["detail"]["error"], "no desktop window manager caption colouring on Linux");
}

}  // namespace
}  // namespace velmora::core
