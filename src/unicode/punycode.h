// Punycode (RFC 3492), the encoding of a label's code points in ASCII.
#pragma once

#include <string>
#include <string_view>

namespace unicode::punycode {

// https://www.rfc-editor.org/rfc/rfc3492#section-6.3: appends the encoding of input to out.
// False on overflow (then out is as it was).
bool encode(std::u32string_view input, std::string& out);

// https://www.rfc-editor.org/rfc/rfc3492#section-6.2: appends the code points input stands
// for to out. False for input that is not Punycode (then out is as it was).
bool decode(std::string_view input, std::u32string& out);

}  // namespace unicode::punycode
