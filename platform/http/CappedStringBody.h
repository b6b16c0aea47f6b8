// A reply body held as a string of at most a given room, for Beast's parser.
// Unlike Beast's string_body it reserves nothing ahead of the bytes: a huge
// Content-Length costs nothing until its bytes come, the string never holds
// more than twice what has come nor more than the room (or the announced
// length, when that is less), and a body that would outgrow the room is told
// apart from one that fits it exactly.
#pragma once

#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quillora::http {

struct CappedStringBody {
  struct value_type {
    std::string bytes;
    std::size_t room = 0;     // set once the headers are in, before any body byte
    bool overflowed = false;  // more came than the room holds
  };

  // Takes bytes while they fit; the first that does not ends the parse with
  // body_limit, the bytes before it kept.
  class reader {
   public:
    template <bool isRequest, class Fields>
    reader(boost::beast::http::header<isRequest, Fields>&, value_type& body) : body_(body) {}

    void init(const boost::optional<std::uint64_t>& length, boost::system::error_code& error) {
      ceiling_ = length ? static_cast<std::size_t>(std::min<std::uint64_t>(*length, body_.room)) : body_.room;
      error = {};
    }

    template <class Buffers>
    std::size_t put(const Buffers& buffers, boost::system::error_code& error) {
      std::size_t taken = 0;
      for (const auto buffer : boost::beast::buffers_range_ref(buffers)) {
        const std::size_t fits = std::min(buffer.size(), body_.room - body_.bytes.size());
        MakeRoom(body_.bytes.size() + fits);
        body_.bytes.append(static_cast<const char*>(buffer.data()), fits);
        taken += fits;
        if (fits < buffer.size()) {
          body_.overflowed = true;
          error = boost::beast::http::error::body_limit;
          return taken;
        }
      }
      error = {};
      return taken;
    }

    void finish(boost::system::error_code& error) { error = {}; }

   private:
    // Doubles what has come, never past the ceiling. The string is grown into
    // a fresh one, since std::string's own growth doubles its capacity
    // whatever it is asked to reserve.
    void MakeRoom(std::size_t needed) {
      std::string& bytes = body_.bytes;
      if (needed <= bytes.capacity()) return;
      std::string larger;
      larger.reserve(std::max(needed, std::min(2 * bytes.size(), std::max(ceiling_, needed))));
      larger.append(bytes);
      bytes.swap(larger);
    }

    value_type& body_;
    std::size_t ceiling_ = 0;  // the room, or the announced length when that is less
  };
};

}  // namespace quillora::http
