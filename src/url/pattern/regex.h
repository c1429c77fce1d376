// The regular-expression engine behind URL patterns, kept small so that it can be
// exchanged. Only pattern components that need one (regexp groups, modifiers) use it.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace url::pattern {

enum class RegexError { Unsupported };

class PatternRegex {
 public:
  // `source` is a regular expression in the form the URL Pattern Standard generates
  // (ECMAScript syntax, "v" flag); an expression the engine cannot take is an error.
  static std::expected<PatternRegex, RegexError> compile(std::string_view source, bool ignore_case);

  // Whole-string match. On success `groups` holds the capture groups 1..n, nullopt for a
  // group that did not take part. A match that the engine gives up on counts as none.
  // NOTE: An expression that only the engine's depth-first executor takes (one with a
  // back reference) recurses once per input character, so for it an input over 2048
  // characters (bytes of UTF-8) counts as no match, never as a crash, and so does a match
  // it would need more than two million steps for (nested quantifiers backtrack
  // exponentially), never a hang.
  bool match(std::string_view input, std::vector<std::optional<std::string>>* groups) const;

 private:
  struct Impl;
  std::shared_ptr<const Impl> impl_;
};

}  // namespace url::pattern
