// Matching a component without a regular-expression engine, where its parts allow. The
// matcher runs for every component of every URL a policy checks, so its members stay
// in the class, where the compiler inlines them as it sees fit.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "unicode/codec.h"
#include "url/ascii.h"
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
                                           const Options& options) {
    DirectMatcher m;
    m.ignore_case_ = options.ignore_case;
    if (!options.delimiter_code_point.empty()) m.delimiter_ = options.delimiter_code_point[0];
    auto literal = [&](const std::string& text) {
      if (text.empty()) return;
      if (!m.elements_.empty() && m.elements_.back().kind == Kind::Literal)
        m.elements_.back().text += text;
      else
        m.elements_.push_back({Kind::Literal, text});
    };
    for (const Part& part : part_list) {
      if (part.modifier != Modifier::None || part.type == PartType::Regexp) return std::nullopt;
      if (!detail::is_ascii(part.value) || !detail::is_ascii(part.prefix) ||
          !detail::is_ascii(part.suffix))
        return std::nullopt;
      if (part.type == PartType::FixedText) {
        literal(part.value);
        continue;
      }
      literal(part.prefix);
      m.elements_.push_back({part.type == PartType::FullWildcard ? Kind::Full : Kind::Segment, {}});
      ++m.captures_;
      literal(part.suffix);
    }
    for (const Element& e : m.elements_)
      if (e.kind != Kind::Literal) ++m.wildcards_;
    return m;
  }

  bool match(std::string_view input, std::vector<std::optional<std::string>>* groups) const {
    std::vector<std::string_view> captures;
    if (groups) captures.resize(captures_);
    bool ok;
    if (elements_.empty()) {
      ok = input.empty();
    } else if (elements_.size() == 1 && elements_[0].kind == Kind::Literal) {
      ok = input.size() == elements_[0].text.size() && literal_at(input, 0, elements_[0].text);
    } else if (elements_.size() == 1 && elements_[0].kind == Kind::Full) {
      // "*" alone, the most common component: anything without a line terminator.
      ok = true;
      for (std::size_t i = 0; ok && i < input.size(); ++i) ok = !is_line_terminator(input, i);
      if (ok && groups) captures[0] = input;
    } else if (wildcards_ > 1) {
      ok = match_table(input, groups ? &captures : nullptr);
    } else {
      ok = step(input, 0, 0, 0, groups ? &captures : nullptr);
    }
    if (ok && groups) {
      groups->clear();
      for (auto c : captures) groups->emplace_back(std::string(c));
    }
    return ok;
  }

 private:
  bool literal_at(std::string_view input, std::size_t pos, std::string_view text) const {
    if (input.size() - pos < text.size()) return false;
    if (!ignore_case_) return input.compare(pos, text.size(), text) == 0;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (detail::to_ascii_lower(input[pos + i]) != detail::to_ascii_lower(text[i])) return false;
    return true;
  }

  // "." stops at line terminators.
  static bool is_line_terminator(std::string_view input, std::size_t pos) {
    auto c = static_cast<unsigned char>(input[pos]);
    if (c == '\n' || c == '\r') return true;
    // U+2028 and U+2029
    return c == 0xE2 && pos + 2 < input.size() && input[pos + 1] == '\x80' &&
           (input[pos + 2] == '\xA8' || input[pos + 2] == '\xA9');
  }

  // Where a wildcard of this kind cannot extend over the code point at pos.
  bool stops(Kind kind, std::string_view input, std::size_t pos) const {
    if (kind == Kind::Full) return is_line_terminator(input, pos);
    return delimiter_ && input[pos] == *delimiter_;
  }

  static bool is_boundary(std::string_view input, std::size_t pos) {
    return pos == input.size() || (static_cast<unsigned char>(input[pos]) & 0xC0) != 0x80;
  }

  static std::size_t next_boundary(std::string_view input, std::size_t pos) {
    return pos + unicode::decode_utf8(input, pos).length;
  }

  // Backtracking for at most one wildcard: linear in the input for each literal.
  bool step(std::string_view input, std::size_t e, std::size_t pos, std::size_t capture,
            std::vector<std::string_view>* captures) const {
    if (e == elements_.size()) return pos == input.size();
    const Element& element = elements_[e];
    if (element.kind == Kind::Literal)
      return literal_at(input, pos, element.text) &&
             step(input, e + 1, pos + element.text.size(), capture, captures);
    std::size_t end = pos;
    if (element.kind == Kind::Full) {
      while (end < input.size() && !stops(Kind::Full, input, end)) end = next_boundary(input, end);
      for (std::size_t stop = end;;) {
        if (step(input, e + 1, stop, capture + 1, captures)) {
          if (captures) (*captures)[capture] = input.substr(pos, stop - pos);
          return true;
        }
        if (stop == pos) return false;
        do --stop;
        while (!is_boundary(input, stop));
      }
    }
    while (end < input.size() && !stops(Kind::Segment, input, end)) {
      end = next_boundary(input, end);
      if (step(input, e + 1, end, capture + 1, captures)) {
        if (captures) (*captures)[capture] = input.substr(pos, end - pos);
        return true;
      }
    }
    return false;
  }

  // Several wildcards: first a table of which tails match from which position (filled
  // backwards, linear per element), then the walk that picks, at each wildcard, the stop
  // that backtracking would have found first (the last one for ".*", the first for
  // "[^d]+?"). Linear in the input for each element, however the wildcards overlap.
  bool match_table(std::string_view input, std::vector<std::string_view>* captures) const {
    const std::size_t n = input.size(), width = n + 1, count = elements_.size();
    std::vector<bool> ok((count + 1) * width, false);
    auto at = [&](std::size_t e, std::size_t pos) { return ok[e * width + pos]; };
    ok[count * width + n] = true;
    for (std::size_t e = count; e-- > 0;) {
      const Element& element = elements_[e];
      if (element.kind == Kind::Literal) {
        for (std::size_t pos = 0; pos + element.text.size() <= n; ++pos)
          ok[e * width + pos] = is_boundary(input, pos) && at(e + 1, pos + element.text.size()) &&
                                literal_at(input, pos, element.text);
        continue;
      }
      // reach: some stop in [pos, end of the run] has a matching tail.
      bool reach = false;
      for (std::size_t pos = n + 1; pos-- > 0;) {
        if (!is_boundary(input, pos)) continue;
        bool extends = pos < n && !stops(element.kind, input, pos);
        if (element.kind == Kind::Full) {
          reach = at(e + 1, pos) || (extends && reach);
          ok[e * width + pos] = reach;
        } else {
          // At least one code point, then any stop up to the delimiter.
          ok[e * width + pos] = extends && reach;
          reach = at(e + 1, pos) || (extends && reach);
        }
      }
    }
    if (!at(0, 0)) return false;
    if (!captures) return true;
    std::size_t pos = 0, capture = 0;
    for (std::size_t e = 0; e < count; ++e) {
      const Element& element = elements_[e];
      if (element.kind == Kind::Literal) {
        pos += element.text.size();
        continue;
      }
      std::size_t end = pos, chosen = 0;
      if (element.kind == Kind::Full) {
        while (end < n && !stops(Kind::Full, input, end)) end = next_boundary(input, end);
        for (chosen = end; !at(e + 1, chosen);) {
          do --chosen;
          while (!is_boundary(input, chosen));
        }
      } else {
        chosen = next_boundary(input, pos);
        while (!at(e + 1, chosen)) chosen = next_boundary(input, chosen);
      }
      (*captures)[capture++] = input.substr(pos, chosen - pos);
      pos = chosen;
    }
    return true;
  }

  std::vector<Element> elements_;
  std::optional<char> delimiter_;
  bool ignore_case_ = false;
  std::size_t captures_ = 0;
  std::size_t wildcards_ = 0;
};

}  // namespace url::pattern
