/*
 * Compiles one component of a pattern into a matcher with its metadata, and tests whether a
 * compiled protocol can match a special scheme. One parsed part list feeds the matcher, the
 * normalized pattern string, the group names and the group flags, so they all describe the same
 * parts.
 */
#include "url/pattern/component.h"

#include "url/url.h"

namespace url::pattern {

// https://urlpattern.spec.whatwg.org/#compile-a-component
Result<Component> compile_a_component(std::string_view input, EncodingCallback encoding_callback,
                                      const Options& options) {
  auto part_list = parse_a_pattern_string(input, options, encoding_callback);
  if (!part_list) return Unexpected(part_list.error());
  Component component;
  auto [regular_expression_string, name_list] =
      generate_a_regular_expression_and_name_list(*part_list, options);
  // NOTE: The direct matcher stands in for the regular expression where it can; an
  // expression is built (and so checked) whenever one would be needed to match.
  component.direct = DirectMatcher::from(*part_list, options);
  // Component::exec relies on one of the two matchers being set: without direct it dereferences
  // regular_expression.
  if (!component.direct) {
    auto regex = PatternRegex::compile(regular_expression_string, options.ignore_case);
    if (!regex) return Unexpected(PatternError::InvalidRegularExpression);
    component.regular_expression = std::move(*regex);
  }
  component.pattern_string = generate_a_pattern_string(*part_list, options);
  component.group_name_list = std::move(name_list);
  for (const Part& part : *part_list) {
    if (part.type == PartType::Regexp) component.has_regexp_groups = true;
    // One flag per capturing part, in part order, since exec looks the flags up by group index;
    // fixed text captures nothing. Fixed text, a segment wildcard and a bare optional full
    // wildcard give {false, true}.
    if (part.type != PartType::FixedText)
      component.empty_is_unmatched.push_back(part.type == PartType::FullWildcard &&
                                             part.modifier == Modifier::Optional &&
                                             part.prefix.empty() && part.suffix.empty());
  }
  return component;
}

// https://urlpattern.spec.whatwg.org/#protocol-component-matches-a-special-scheme
bool protocol_component_matches_a_special_scheme(const Component& protocol_component) {
  for (const SpecialScheme& scheme : kSpecialSchemes)
    if (protocol_component.exec(scheme.name, nullptr)) return true;
  return false;
}

}  // namespace url::pattern
