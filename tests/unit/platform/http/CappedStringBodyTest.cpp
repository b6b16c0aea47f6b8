#include "platform/http/CappedStringBody.h"

#include <gtest/gtest.h>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
// Inlined here by the sanitized build, the parser's boost::optional of the
// announced length is taken by GCC 12 for uninitialized: a known false
// positive of that warning.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/beast/http/parser.hpp>
#pragma GCC diagnostic pop
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace quillora::http {
namespace {

namespace bhttp = boost::beast::http;

struct GrowthCase {
  const char* label;
  std::string wire;  // the reply as it comes, headers and body
  std::size_t room;
  std::size_t ceiling;  // the room, or the announced length when that is less
  std::size_t piece;    // bytes that come at a time
};

void PrintTo(const GrowthCase& c, std::ostream* out) { *out << c.label; }

std::string Chunked(std::size_t chunks, std::size_t chunkSize) {
  std::string wire = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  char sizeLine[32];
  std::snprintf(sizeLine, sizeof sizeLine, "%zx\r\n", chunkSize);
  for (std::size_t i = 0; i < chunks; ++i) wire += sizeLine + std::string(chunkSize, 'a') + "\r\n";
  return wire + "0\r\n\r\n";
}

std::string WithLength(std::size_t announced, std::size_t sent) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(announced) + "\r\n\r\n" + std::string(sent, 'a');
}

class CappedStringBodyGrowth : public ::testing::TestWithParam<GrowthCase> {};

// However the body comes, the string holds no more than twice what has come,
// nor more than the room or the announced length: a reply that announces much
// and sends little costs little, and one that runs on past the room never
// takes twice the room. (libstdc++ gives no string less than twice its inline
// room once it allocates.)
TEST_P(CappedStringBodyGrowth, NeverHoldsMoreThanTwiceWhatCameNorMoreThanItsCeiling) {
  const GrowthCase& c = GetParam();
  const std::size_t smallest = 2 * std::string().capacity();
  bhttp::response_parser<CappedStringBody> parser;
  parser.body_limit(std::numeric_limits<std::uint64_t>::max());  // the body keeps to its room
  boost::beast::flat_buffer buffer;
  std::size_t sent = 0;
  std::size_t checks = 0;
  while (!parser.is_done() && sent < c.wire.size()) {
    const std::size_t piece = std::min(c.piece, c.wire.size() - sent);
    boost::asio::buffer_copy(buffer.prepare(piece), boost::asio::buffer(c.wire.data() + sent, piece));
    buffer.commit(piece);
    sent += piece;
    for (;;) {
      boost::system::error_code error;
      const std::size_t used = parser.put(buffer.data(), error);
      buffer.consume(used);
      if (parser.is_header_done() && parser.get().body().room == 0) parser.get().body().room = c.room;
      if (error == bhttp::error::body_limit) {
        EXPECT_TRUE(parser.get().body().overflowed);
        sent = c.wire.size();
        break;
      }
      ASSERT_TRUE(!error || error == bhttp::error::need_more) << error.message();
      if (error || used == 0 || parser.is_done()) break;
    }
    const std::string& bytes = parser.get().body().bytes;
    ASSERT_LE(bytes.capacity(), std::max(2 * bytes.size(), smallest)) << "after " << sent << " bytes";
    ASSERT_LE(bytes.capacity(), std::max(c.ceiling, smallest)) << "after " << sent << " bytes";
    ++checks;
  }
  EXPECT_GT(checks, 10u) << "the body came in pieces";
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, CappedStringBodyGrowth,
    ::testing::Values(GrowthCase{"announcedButNotSent", WithLength(1 << 20, 1000), 1 << 24, 1 << 20, 64},
                      GrowthCase{"announcedAndSentWhole", WithLength(300000, 300000), 1 << 24, 300000, 4096},
                      GrowthCase{"chunkedPastTheRoom", Chunked(400, 1000), 250000, 250000, 1500},
                      GrowthCase{"chunkedWithinTheRoom", Chunked(300, 1000), 1 << 24, 1 << 24, 1500},
                      GrowthCase{"toTheClose", "HTTP/1.1 200 OK\r\n\r\n" + std::string(300000, 'a'), 200000, 200000,
                                 4096}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace quillora::http
