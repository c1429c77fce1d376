// UTF-8 as https://encoding.spec.whatwg.org/#utf-8-decoder reads it: every maximal subpart
// of an ill-formed sequence is one error, which replacement turns into one U+FFFD. The one
// UTF-8 decoder of the tree; it depends on nothing. And UTF-16 (Windows' own encoding) to
// UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace unicode {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct DecodedCodePoint {
  char32_t code_point;  // U+FFFD for an error
  std::size_t length;   // bytes taken, at least 1
  bool is_error;
};

// https://encoding.spec.whatwg.org/#utf-8-decoder, run from bytes[offset] until it returns
// a code point or an error. offset must be below bytes.size().
DecodedCodePoint decode_utf8(std::string_view bytes, std::size_t offset);

bool is_valid_utf8(std::string_view bytes);

// https://encoding.spec.whatwg.org/#utf-8-encoder for one scalar value; a surrogate or a
// value past U+10FFFF is written as U+FFFD, so the output is always well formed.
void append_utf8(std::string& output, char32_t code_point);

// https://encoding.spec.whatwg.org/#utf-8-decode-without-bom followed by UTF-8 encode: the
// bytes with every error replaced by U+FFFD. Returns input itself when it is well formed,
// otherwise the text written to storage.
std::string_view to_scalar_value_string(std::string_view input, std::string& storage);
std::string to_scalar_value_string(std::string_view input);

// UTF-16 to UTF-8: every unpaired surrogate becomes U+FFFD; everything else is kept exactly.
std::string utf16_to_utf8(std::u16string_view text);

}  // namespace unicode
