#pragma once

#include <memory>

#include "notify/speech.h"

namespace velmora::notify::linux_desktop {

// espeak-ng with its Mandarin voice; the text goes on standard input, as data.
std::unique_ptr<Speaker> make_speaker();

}  // namespace velmora::notify::linux_desktop
