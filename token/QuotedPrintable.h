// The quoted-printable form in which the token request sends each form value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillora {

// How long an encoded line grows before its soft break, as RFC 2045 allows.
inline constexpr std::size_t kQuotedPrintableLineLimit = 70;

// One byte per character (a character above U+00FF becomes "?"), then:
// printable ASCII other than "=" stays, except a "." that begins an encoded
// line (=2E); a space or tab stays unless it is the value's last byte (=20,
// =09); every other byte is =XX in upper-case hex. As soon as a line has
// reached kQuotedPrintableLineLimit characters it is ended by a soft break
// "=" CR LF, after the last byte too. The result ends in CR LF, so an empty
// value is an empty line.
std::string QuotedPrintable(std::u16string_view value);

}  // namespace quillora
