// What the user is told when a synthesis ends on the service's word: the same
// words in the window's message box and on the console.
#pragma once

#include <string>

#include "synthesis/LongSynthesis.h"
#include "synthesis/SynthesisReply.h"

namespace quillora {

// "语音合成服务返回错误" with the report's err_no and err_msg, those it has.
std::u16string ServiceErrorText(const ServiceError& error);

// Names the piece, counted from 1 as the progress counts them.
std::u16string UnusableAudioText(const UnusableAudio& unusable);

}  // namespace quillora
