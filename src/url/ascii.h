// https://infra.spec.whatwg.org/#ascii-code-point and the ASCII helpers around it, for
// the URL library's own use. They take an int so that a state machine's EOF (-1) is
// simply none of them.
#pragma once

#include <string_view>

namespace url::detail {

// https://infra.spec.whatwg.org/#ascii-digit
constexpr bool is_ascii_digit(int c) {
  return c >= '0' && c <= '9';
}
// https://infra.spec.whatwg.org/#ascii-alpha
constexpr bool is_ascii_alpha(int c) {
  return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
// The value of an ASCII hex digit (https://infra.spec.whatwg.org/#ascii-hex-digit), -1
// for anything else.
constexpr int hex_value(int c) {
  if (is_ascii_digit(c)) return c - '0';
  const int l = c | 0x20;
  if (l >= 'a' && l <= 'f') return l - 'a' + 10;
  return -1;
}
constexpr bool is_ascii_hex_digit(int c) {
  return hex_value(c) >= 0;
}
// https://infra.spec.whatwg.org/#ascii-lowercase of one code point.
constexpr char to_ascii_lower(int c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}
// Whether a equals lowercase, ignoring the case of a's ASCII letters.
constexpr bool equals_ignoring_ascii_case(std::string_view a, std::string_view lowercase) {
  if (a.size() != lowercase.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_ascii_lower(static_cast<unsigned char>(a[i])) != lowercase[i]) return false;
  }
  return true;
}
// https://infra.spec.whatwg.org/#ascii-string
constexpr bool is_ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace url::detail
