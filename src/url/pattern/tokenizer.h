// https://urlpattern.spec.whatwg.org/#tokenizing
// Positions are byte offsets into UTF-8 text that is already a scalar value string; they
// always fall on code point boundaries, so substrings by position are the standard's
// code point substrings.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "url/pattern/result.h"

namespace url::pattern {

// https://urlpattern.spec.whatwg.org/#token-type
enum class TokenType {
  Open,
  Close,
  Regexp,
  Name,
  Char,
  EscapedChar,
  OtherModifier,
  Asterisk,
  End,
  InvalidChar
};

// https://urlpattern.spec.whatwg.org/#token
struct Token {
  TokenType type;
  std::size_t index;
  std::string_view value;
};

// https://urlpattern.spec.whatwg.org/#tokenize-policy
enum class TokenizePolicy { Strict, Lenient };

// https://urlpattern.spec.whatwg.org/#is-a-valid-name-code-point
bool is_valid_name_code_point(char32_t code_point, bool first);

// https://urlpattern.spec.whatwg.org/#tokenize
// The tokens' values are views into input.
Result<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy);

}  // namespace url::pattern
