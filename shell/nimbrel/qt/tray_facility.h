/*
 * Declares the Qt tray, which keeps its icons by id and watches whether a tray host is present.
 */
#pragma once

#include <QTimer>
#include <map>
#include <memory>
#include <string>

#include "nimbrel/base/tray_facility.h"

namespace nimbrel {

// The tray on QSystemTrayIcon, each icon with its own QMenu.
class QtTrayFacility : public TrayFacility {
  public:
    QtTrayFacility();
    ~QtTrayFacility() override;

    MaybeError create_icon(TrayIconSpec spec) override;
    TrayIconHandle* icon(std::string_view id) override;
    bool available() const override;
    void on_availability_changed(std::function<void(bool available)> handler) override;
    DecodedImage decode_png(const std::vector<uint8_t>& bytes) const override;

  private:
    class Icon;
    void check_availability();

    // The transparent comparison lets icon() search with a string_view without building a string.
    std::map<std::string, std::unique_ptr<Icon>, std::less<>> icons_;
    std::function<void(bool)> availability_handler_;
    // Created by the first on_availability_changed(); until then nothing polls.
    std::unique_ptr<QTimer> availability_timer_;
    bool was_available_ = false;
};

}  // namespace nimbrel
