#include "synthesis/SynthesisFailureTexts.h"

namespace quillora {

std::u16string ServiceErrorText(const ServiceError& error) {
  std::u16string text = u"语音合成服务返回错误";
  if (!error.errNo.empty()) text += u" " + error.errNo;
  if (!error.errMsg.empty()) text += u": " + error.errMsg;
  return text;
}

std::u16string UnusableAudioText(const UnusableAudio& unusable) {
  const std::string number = std::to_string(unusable.piece + 1);
  const std::u16string piece(number.begin(), number.end());
  return u"语音合成服务返回的音频无法使用: " + (unusable.fault == JoinFault::NoAudio
                                                    ? u"第" + piece + u"段中没有音频"
                                                    : u"第" + piece + u"段的音频格式与第1段不同");
}

}  // namespace quillora
