#include "token/TokenCache.h"

#include <cstdint>
#include <string>
#include <system_error>

#include "platform/codepage/TextDecoding.h"
#include "platform/error/UserFacingError.h"
#include "platform/files/FileIo.h"
#include "platform/text/Ascii.h"
#include "token/Int64Conversion.h"
#include "token/SecondsNow.h"

namespace quillora {

namespace {

std::filesystem::path CacheFile(const std::filesystem::path& programFolder) { return programFolder / "set.dat"; }

std::u16string DecimalText(std::int64_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string DecodeCacheFile(std::string_view bytes) {
  if (DetectByteOrderMark(bytes).encoding == TextEncoding::Ansi) return DecodeAnsi(bytes);
  std::optional<std::u16string> text = DecodeText(bytes);
  if (!text) throw UserFacingError(kNoMappingMessage);
  return *std::move(text);
}

// The value after the first "=" of the first line so named; empty when none is.
std::u16string_view ValueOf(const TextLines& lines, std::u16string_view name) {
  for (std::u16string_view line : lines) {
    const std::size_t equals = line.find(u'=');
    if (equals != std::u16string_view::npos && EqualsIgnoringAsciiCase(line.substr(0, equals), name)) {
      return line.substr(equals + 1);
    }
  }
  return {};
}

}  // namespace

void SaveTokenCache(const std::filesystem::path& programFolder, std::u16string_view token, const Clock& clock,
                    const TextProtector& protector) {
  const std::int64_t expiry = SecondsNow(clock) + kTokenLifetimeSeconds;
  std::u16string text;
  if (!token.empty()) text += u"token=" + protector.Protect(token) + u"\r\n";
  text += u"time=" + DecimalText(expiry) + u"\r\n";

  const std::filesystem::path file = CacheFile(programFolder);
  try {
    ReplaceFileAtomically(file, EncodeAnsi(text));
  } catch (const std::system_error& error) {
    throw UserFacingError(CannotCreateFileText(file, error.code()));
  }
}

std::optional<std::u16string> LoadTokenCache(const std::filesystem::path& programFolder, const Clock& clock,
                                             const TextProtector& protector) {
  const std::filesystem::path file = SavedFile(CacheFile(programFolder));
  if (!IsFile(file)) return std::nullopt;
  std::string bytes;
  try {
    bytes = ReadWholeFile(file, kMaxTokenCacheFileSize);
  } catch (const FileTooLarge&) {
    return std::u16string();  // as a token that cannot be unprotected: no token, and no box
  }
  const std::u16string text = DecodeCacheFile(bytes);
  const TextLines lines = SplitLines(UpToNul(text));

  const std::u16string_view timeValue = ValueOf(lines, u"time");
  const std::optional<std::int64_t> expiry = StrToInt64(timeValue);
  if (!expiry) throw UserFacingError(u"'" + std::u16string(timeValue) + u"' is not a valid integer value");

  // The clock is read only once the expiry is known to be an integer.
  if (SecondsNow(clock) >= *expiry) return std::nullopt;
  return protector.Unprotect(ValueOf(lines, u"token"));
}

}  // namespace quillora
