// Matching a component without a regular-expression engine, where its parts allow.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url/pattern/pattern_parser.h"

namespace url::pattern {

// NOTE: The standard matches every component with a regular expression. A part list of
// fixed text and wildcards without modifiers is matched here by backtracking in the
// order an ECMAScript engine would try (".*" longest first, "[^d]+?" shortest first), so
// captures come out the same.
class DirectMatcher {
 public:
  enum class Kind { Literal, Segment, Full };
  struct Element {
    Kind kind;
    std::string text;
  };

  static std::optional<DirectMatcher> from(const std::vector<Part>& part_list,
                                           const Options& options);

  bool match(std::string_view input, std::vector<std::optional<std::string>>* groups) const;

 private:
  bool literal_at(std::string_view input, std::size_t pos, std::string_view text) const;

  // "." stops at line terminators.
  static bool is_line_terminator(std::string_view input, std::size_t pos);

  // Where a wildcard of this kind cannot extend over the code point at pos.
  bool stops(Kind kind, std::string_view input, std::size_t pos) const;

  static bool is_boundary(std::string_view input, std::size_t pos);

  static std::size_t next_boundary(std::string_view input, std::size_t pos);

  // Backtracking for at most one wildcard: linear in the input for each literal.
  bool step(std::string_view input, std::size_t e, std::size_t pos, std::size_t capture,
            std::vector<std::string_view>* captures) const;

  // Several wildcards: first a table of which tails match from which position (filled
  // backwards, linear per element), then the walk that picks, at each wildcard, the stop
  // that backtracking would have found first (the last one for ".*", the first for
  // "[^d]+?"). Linear in the input for each element, however the wildcards overlap.
  bool match_table(std::string_view input, std::vector<std::string_view>* captures) const;

  std::vector<Element> elements_;
  std::optional<char> delimiter_;
  bool ignore_case_ = false;
  std::size_t captures_ = 0;
  std::size_t wildcards_ = 0;
};

}  // namespace url::pattern
