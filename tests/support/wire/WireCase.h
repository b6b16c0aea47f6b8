// Wire cases as data files: the reply the fake service plays, the bytes the
// client must send, and what the client must make of the reply. The format is
// described in tests/wire/README.md.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/HttpClient.h"
#include "tests/support/wire/FakeService.h"

namespace quillora::wire {

struct ClientSettings {
  http::Timeouts timeouts;
  std::size_t maxBody = 1024 * 1024;
  bool cutBody = false;  // a longer body is cut at maxBody rather than failing

  // maxBody and cutBody, whatever the reply's type.
  http::BodyLimitFor BodyLimit() const;
};

struct ExpectedServiceError {
  std::string errNo;
  std::string errMsg;
};

struct ExpectedOutcome {
  bool failure = false;
  http::FailureKind kind = http::FailureKind::Network;  // of a failure
  int status = 0;                                       // of the reply, or of a Status failure
  std::optional<std::string> contentType;               // checked when the case gives it
  std::string body;                                     // of the reply
  bool cut = false;                                     // the reply's body was cut at its limit

  // What the program makes of the reply, for the test of the case's folder
  // (text as UTF-8). A token reply: the token cut from it, or that it holds
  // no "access_token", and the text logged for it. A synthesis reply: audio,
  // or the service's error report.
  std::optional<std::string> token;
  bool noAccessToken = false;
  std::optional<std::string> logged;
  bool audio = false;
  std::optional<ExpectedServiceError> serviceError;
};

struct WireCase {
  std::string name;
  ServiceSettings service;
  bool closedPort = false;  // no service: the client is sent to a port nobody listens on
  ReplyScript reply;
  ClientSettings client;
  std::map<std::string, std::string> inputs;  // of the request builder under test, by name; text as UTF-8
  std::string request;                        // the exact bytes the client must send
  std::optional<ExpectedOutcome> result;      // absent when the case leaves the check to its test
};

// Throws std::runtime_error naming the case and the line for text that does
// not follow the format.
WireCase ParseWireCase(std::string_view text, const std::string& name);
WireCase LoadWireCase(const std::filesystem::path& file);

// The *.case files of a folder, sorted by name.
std::vector<std::filesystem::path> WireCaseFiles(const std::filesystem::path& folder);

}  // namespace quillora::wire
