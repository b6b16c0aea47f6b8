#include <windows.h>

#include "platform/codepage/TextDecoding.h"

namespace quillora {

namespace {

const wchar_t* Wide(std::u16string_view text) { return reinterpret_cast<const wchar_t*>(text.data()); }

}  // namespace

std::u16string DecodeAnsi(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string text(static_cast<std::size_t>(length), u'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), reinterpret_cast<wchar_t*>(text.data()),
                      length);
  return text;
}

// CP_ACP reads every file, cut or not, as the code page's bytes.
std::u16string DecodeAnsiFile(std::string_view bytes) { return DecodeAnsi(bytes); }

std::string EncodeAnsi(std::u16string_view text) {
  if (text.empty()) return {};
  const int length =
      WideCharToMultiByte(CP_ACP, 0, Wide(text), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, Wide(text), static_cast<int>(text.size()), bytes.data(), length, nullptr, nullptr);
  return bytes;
}

std::string EncodeAnsiLike(std::u16string_view text, std::string_view) { return EncodeAnsi(text); }

// No best-fit mapping: "参" written as "?" or as a look-alike is lost all the
// same.
bool AnsiCanHold(std::u16string_view text) {
  if (text.empty()) return true;
  // UTF-8 as the ANSI code page holds everything, and takes no default-character
  // question.
  if (GetACP() == CP_UTF8) return true;
  BOOL usedDefault = FALSE;
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, Wide(text), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, &usedDefault);
  return length > 0 && !usedDefault;
}

}  // namespace quillora
