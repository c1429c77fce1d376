// https://urlpattern.spec.whatwg.org/#parsing-patterns and what turns a part list back
// into text: the regular expression and the normalised pattern string.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "url/pattern/result.h"

namespace url::pattern {

// https://urlpattern.spec.whatwg.org/#part-type
enum class PartType { FixedText, Regexp, SegmentWildcard, FullWildcard };

// https://urlpattern.spec.whatwg.org/#part-modifier
enum class Modifier { None, Optional, ZeroOrMore, OneOrMore };

// https://urlpattern.spec.whatwg.org/#part
struct Part {
  PartType type;
  // What this holds depends on the type: the literal text for FixedText, the source of the
  // expression for Regexp. The two wildcard types need no text here.
  std::string value;
  Modifier modifier = Modifier::None;
  // The prefix and suffix are literal text that falls under the part's modifier: with the pathname
  // options, "/:id?" makes the slash optional together with the id.
  std::string name, prefix, suffix;
};

// https://urlpattern.spec.whatwg.org/#options
struct Options {
  // This and the next field are views that own nothing, so the text behind them must outlive the
  // Options. The constants below point at string literals, which last for the whole program.
  std::string_view delimiter_code_point;
  std::string_view prefix_code_point;
  bool ignore_case = false;
};

inline constexpr Options kDefaultOptions{"", ""};
// A segment wildcard stops at the delimiter, so ":sub" in a hostname takes "a" from "a.b", not the
// whole text.
inline constexpr Options kHostnameOptions{".", ""};
inline constexpr Options kPathnameOptions{"/", "/"};

// https://urlpattern.spec.whatwg.org/#encoding-callback
using EncodingCallback = Result<std::string> (*)(std::string_view);

// https://urlpattern.spec.whatwg.org/#escape-a-pattern-string
std::string escape_a_pattern_string(std::string_view input);

// https://urlpattern.spec.whatwg.org/#parse-a-pattern-string
Result<std::vector<Part>> parse_a_pattern_string(std::string_view input, const Options& options,
                                                 EncodingCallback encoding_callback);

// https://urlpattern.spec.whatwg.org/#generate-a-regular-expression-and-name-list
std::pair<std::string, std::vector<std::string>> generate_a_regular_expression_and_name_list(
    const std::vector<Part>& part_list, const Options& options);

// https://urlpattern.spec.whatwg.org/#generate-a-pattern-string
std::string generate_a_pattern_string(const std::vector<Part>& part_list, const Options& options);

}  // namespace url::pattern
