#include "caption_colorizer.h"

namespace velmora::core::linux_desktop {

namespace {

class NoCaptionColorizer : public CaptionColorizer {
  public:
    std::optional<uint32_t> windows_build() override { return std::nullopt; }
    nimbrel::MaybeError attach(TitlebarWindow& /*window*/) override {
        return "no desktop window manager caption colouring on Linux";
    }
    int32_t set_attribute(uint32_t /*attribute*/, uint32_t /*value*/) override { return -1; }
};

}  // namespace

std::unique_ptr<CaptionColorizer> make_caption_colorizer() {
    return std::make_unique<NoCaptionColorizer>();
}

}  // namespace velmora::core::linux_desktop
