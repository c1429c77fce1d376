#include "exportordner/text.h"

#include "unicode/codec.h"

namespace exportordner {

namespace {

bool is_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    unicode::DecodedCodePoint decoded = unicode::decode_utf8(text, begin);
    if (decoded.is_error || !is_white_space(decoded.code_point)) break;
    begin += decoded.length;
  }
  // Scan forward and remember where the last non-white-space character ended: UTF-8 is not
  // safely decoded backwards without repeating the validation.
  std::size_t end = begin;
  for (std::size_t i = begin; i < text.size();) {
    unicode::DecodedCodePoint decoded = unicode::decode_utf8(text, i);
    i += decoded.length;
    if (decoded.is_error || !is_white_space(decoded.code_point)) end = i;
  }
  return text.substr(begin, end - begin);
}

}  // namespace exportordner
