// The token a run of quillora-say sends: the one given, else the window's
// cached one (set.dat), else one requested with the window's credentials
// (Config.ini) and cached for the window as it caches its own.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "cli/ExitStatus.h"
#include "platform/clock/Clock.h"
#include "platform/http/Sender.h"
#include "platform/protect/TextProtector.h"

namespace quillora {

struct TokenSources {
  std::filesystem::path programFolder;
  http::Route tokenRoute;
  http::Sender send;
  const Clock* clock = nullptr;
  const TextProtector* protector = nullptr;
};

// Why no token is at hand: the run ends with this status.
struct NoRunToken {
  ExitStatus status;
  std::u16string message;
};

// `warn` hears what failed on the way without ending the run (an unreadable
// set.dat, a set.dat that could not be written).
std::variant<std::u16string, NoRunToken> RunToken(const std::optional<std::u16string>& given,
                                                  const TokenSources& sources,
                                                  const std::function<void(const std::u16string&)>& warn);

}  // namespace quillora
