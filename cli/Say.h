// A whole run of quillora-say: the command line, the token, then each input
// in turn, a failed one not stopping the rest.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/http/BuiltInRoutes.h"
#include "platform/http/Sender.h"
#include "platform/protect/TextProtector.h"

namespace quillora {

// What the run takes from the world: production values, or a test's.
struct SayWorld {
  http::ServiceRoutes routes;
  http::Sender send;
  std::function<std::filesystem::path()> programFolder;  // the window's, asked for only when needed
  std::shared_ptr<const TextProtector> protector;
  const Clock* clock = &SystemClock();
  bool standardErrorIsTerminal = false;
};

// The exit status: the first failed input's, 0 when all were written.
int RunSay(const std::vector<std::string>& arguments, const SayWorld& world);

}  // namespace quillora
