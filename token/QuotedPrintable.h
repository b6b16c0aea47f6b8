// The quoted-printable form in which the token request sends each form value.
#pragma once

#include <string>
#include <string_view>

namespace quillora {

// One byte per character (a character above U+00FF becomes "?"), then:
// printable ASCII other than "=" stays, except a "." that begins an encoded
// line (=2E); a space or tab stays unless it is the value's last byte (=20,
// =09); every other byte is =XX in upper-case hex. As soon as a line has
// reached 70 characters it is ended by a soft break "=" CR LF, after the last
// byte too. The result ends in CR LF, so an empty value is an empty line.
std::string QuotedPrintable(std::u16string_view value);

}  // namespace quillora
