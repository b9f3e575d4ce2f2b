#pragma once

// The desk the tray tests share: a fake application with the main window, the tray popup and the
// tray icon, a temporary data folder and the tray's state.

#include <gtest/gtest.h>

#include "fakes.h"
#include "tray/tray_menu.h"

namespace velmora::tray {

class TrayFixture : public ::testing::Test {
  protected:
    TrayFixture()
        : main_(app_.add_window("main")),
          popup_(app_.add_window(kTrayPopupWindow)),
          icon_(app_.add_tray_icon()) {}

    testing::TempDir temp_;
    testing::FakeApp app_{temp_.path()};
    testing::FakeWindow& main_;
    testing::FakeWindow& popup_;
    testing::FakeTrayIcon& icon_;
    TrayState state_;
};

}  // namespace velmora::tray
