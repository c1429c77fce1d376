// Unicode Normalization Form C (https://www.unicode.org/reports/tr15/), on code points.
#pragma once

#include <string>
#include <string_view>

namespace unicode {

// https://www.unicode.org/reports/tr15/#Norm_Forms: NFC of text, in place. False when the
// quick check found text in NFC already and left it alone.
bool to_nfc(std::u32string& text);

// Whether text is in NFC (text == NFC(text)).
bool is_nfc(std::u32string_view text);

}  // namespace unicode
