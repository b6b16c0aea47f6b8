// FindServiceError on a report of any bytes gives values of at most the shown
// limit, none ending in the high half of a surrogate pair. A well-formed
// report, escaped or not, gives its err_no and err_msg as they were put in,
// and the same report cut anywhere (as at the read limit) gives the
// beginning of each: what the parser took of it.
#include <fuzzer/FuzzedDataProvider.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/codepage/Utf.h"
#include "synthesis/SynthesisReply.h"

namespace quillora::fuzz {
namespace {

void RequireShowable(const std::u16string& value) {
  Require(value.size() <= kServiceErrorValueLimit, "a value is at most the shown limit");
  Require(value.empty() || !IsHighSurrogate(value.back()), "no value ends inside a surrogate pair");
}

std::u16string Shown(std::u16string value) {
  if (value.size() <= kServiceErrorValueLimit) return value;
  value.resize(kServiceErrorValueLimit);
  if (IsHighSurrogate(value.back())) value.pop_back();
  return value;
}

// A cut inside a UTF-8 sequence reads as U+FFFD in its place.
bool BeginsWhole(std::u16string taken, const std::u16string& whole) {
  if (!whole.starts_with(taken) && !taken.empty() && taken.back() == u'\uFFFD') taken.pop_back();
  return whole.starts_with(taken);
}

}  // namespace
}  // namespace quillora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillora;
  using namespace quillora::fuzz;
  const std::optional<ServiceError> any =
      FindServiceError("application/json", std::string_view(reinterpret_cast<const char*>(data), size));
  Require(any.has_value(), "a JSON reply is an error report");
  RequireShowable(any->errNo);
  RequireShowable(any->errMsg);

  FuzzedDataProvider input(data, size);
  const bool escaped = input.ConsumeBool();
  const bool numbered = input.ConsumeBool();
  const std::int64_t number = input.ConsumeIntegral<std::int64_t>();
  // Text without unpaired surrogates: the report is valid UTF-8.
  const std::string errNo = ToUtf8(Utf16Units(input.ConsumeRandomLengthString(40)));
  const std::string errMsg = ToUtf8(Utf16Units(input.ConsumeRandomLengthString(400)));
  const nlohmann::json report = {
      {"err_no", numbered ? nlohmann::json(number) : nlohmann::json(errNo)}, {"err_msg", errMsg}, {"sn", "abc"}};
  const std::string body = report.dump(-1, ' ', escaped);
  const ServiceError whole = *FindServiceError("application/json", body);
  Require(whole.errNo == Shown(FromUtf8(numbered ? std::to_string(number) : errNo)), "err_no as put in");
  Require(whole.errMsg == Shown(FromUtf8(errMsg)), "err_msg as put in");

  const std::size_t cut = input.ConsumeIntegralInRange<std::size_t>(0, body.size());
  const ServiceError taken = *FindServiceError("application/json", std::string_view(body).substr(0, cut));
  Require(BeginsWhole(taken.errNo, whole.errNo), "a cut report gives the beginning of err_no");
  Require(BeginsWhole(taken.errMsg, whole.errMsg), "a cut report gives the beginning of err_msg");
  return 0;
}
