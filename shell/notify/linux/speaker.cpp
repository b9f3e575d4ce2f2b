/*
 * Speaks a text by running espeak-ng through run_process, which gets the text apart from the
 * argument list and whose outcome is returned unchanged.
 */
#include "speaker.h"

#include "process.h"

namespace velmora::notify::linux_desktop {

namespace {

class EspeakSpeaker : public Speaker {
  public:
    ProcessOutcome speak(const std::string& text) override {
        return run_process({"espeak-ng", "-v", "cmn-latn-pinyin", "--stdin"}, text);
    }
};

}  // namespace

std::unique_ptr<Speaker> make_speaker() {
    return std::make_unique<EspeakSpeaker>();
}

}  // namespace velmora::notify::linux_desktop
