// Punycode (RFC 3492), the encoding of a label's code points in ASCII.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace unicode::punycode {

// The longest Punycode either function deals with, in characters (for a domain label:
// without its "xn--"). Both algorithms take time quadratic in the label, and a label comes
// from any address; the name system's labels are 63 at most, and a limit far above that
// changes no answer that a real name gets.
inline constexpr std::size_t MAX_ENCODED_LENGTH = 1000;

// https://www.rfc-editor.org/rfc/rfc3492#section-6.3: appends the encoding of input to out.
// False on overflow or an encoding longer than MAX_ENCODED_LENGTH (then out is as it was).
bool encode(std::u32string_view input, std::string& out);

// https://www.rfc-editor.org/rfc/rfc3492#section-6.2: appends the code points input stands
// for to out. False for input that is not Punycode (then out is as it was).
bool decode(std::string_view input, std::u32string& out);

}  // namespace unicode::punycode
