// https://urlpattern.spec.whatwg.org/#component: one compiled component of a pattern.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url/pattern/direct_matcher.h"
#include "url/pattern/pattern_parser.h"
#include "url/pattern/regex.h"
#include "url/pattern/result.h"

namespace url::pattern {

// https://urlpattern.spec.whatwg.org/#component
struct Component {
  std::string pattern_string;
  std::vector<std::string> group_name_list;
  bool has_regexp_groups = false;
  std::optional<DirectMatcher> direct;
  std::optional<PatternRegex> regular_expression;
  // Groups of the form "(.*)?", by index: ECMAScript never lets such a group match the
  // empty string (an empty iteration of a quantifier fails), std::regex does.
  std::vector<bool> empty_is_unmatched;

  // RegExpBuiltinExec, anchored at both ends as the generated expression is.
  bool exec(std::string_view input, std::vector<std::optional<std::string>>* groups) const {
    if (direct) return direct->match(input, groups);
    if (!regular_expression->match(input, groups)) return false;
    if (groups)
      for (std::size_t i = 0; i < groups->size() && i < empty_is_unmatched.size(); ++i)
        if (empty_is_unmatched[i] && (*groups)[i] == "") (*groups)[i].reset();
    return true;
  }
};

// https://urlpattern.spec.whatwg.org/#compile-a-component
Result<Component> compile_a_component(std::string_view input, EncodingCallback encoding_callback,
                                      const Options& options);

// https://urlpattern.spec.whatwg.org/#protocol-component-matches-a-special-scheme
bool protocol_component_matches_a_special_scheme(const Component& protocol_component);

}  // namespace url::pattern
