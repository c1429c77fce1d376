#include "url/pattern/regex.h"

#include <cstdint>
#include <iterator>
#include <regex>
#include <vector>

#include "url/ascii.h"

namespace url::pattern {

struct PatternRegex::Impl {
  std::regex regex;
  bool depth_first;  // recursion per input character
};

// Inputs longer than this are not given to the depth-first executor; they count as no
// match (a refusal where a policy asks), never as a crash.
constexpr std::size_t kDepthFirstLimit = 2048;

namespace {

// std::regex speaks ECMAScript 3 without the "u"/"v" flag rules. The generated
// expression is checked against those rules where they are stricter (an escape of an
// ordinary letter is an error) and rewritten where the older engine has another spelling:
// "[^]" becomes "[\s\S]"; a class with nested classes, "--" (difference) or "&&"
// (intersection) becomes lookaheads around plain classes; a named group "(?<name>" a
// plain group (named groups are numbered like any other, so the indices stay the same)
// and "\k<name>" the back reference by number. Other later features (lookbehind,
// \p{...}, \q{...}) are left to the engine, which refuses them.
constexpr std::string_view kSyntax = "^$\\.*+?()[]{}|/";
constexpr std::string_view kClassPunctuators = "&-!#%,:;<=>@`~";

bool valid_escape(char e, bool in_class) {
  if (kSyntax.find(e) != std::string_view::npos ||
      std::string_view("dDsSwWfnrtvcxu0b").find(e) != std::string_view::npos)
    return true;
  if (in_class) return kClassPunctuators.find(e) != std::string_view::npos;
  return e == 'B' || (e >= '1' && e <= '9');
}

// One operand of a class: plain members and nested classes, as one atom.
std::string union_atom(const std::string& flat, const std::vector<std::string>& nested) {
  if (nested.empty()) return flat.empty() ? "[^\\s\\S]" : "[" + flat + "]";
  std::string atom = "(?:";
  if (!flat.empty()) atom += "[" + flat + "]|";
  for (std::size_t k = 0; k < nested.size(); ++k) atom += (k ? "|" : "") + nested[k];
  return atom + ")";
}

// The class that opens at source[i]; appends an atom that matches one character and
// returns the index of the closing "]", or npos when the class is malformed.
std::size_t translate_class(std::string_view source, std::size_t i, std::string& out) {
  const std::size_t npos = std::string_view::npos;
  ++i;
  bool negated = i < source.size() && source[i] == '^';
  if (negated) ++i;
  char op = 0;  // '-' difference, '&' intersection
  std::vector<std::string> operands;
  std::string flat;
  std::vector<std::string> nested;
  for (;; ++i) {
    if (i >= source.size()) return npos;
    char c = source[i];
    if (c == ']') break;
    if ((c == '-' || c == '&') && i + 1 < source.size() && source[i + 1] == c) {
      if (op && op != c) return npos;  // operators do not mix
      op = c;
      operands.push_back(union_atom(flat, nested));
      flat.clear();
      nested.clear();
      ++i;
      continue;
    }
    if (c == '[') {
      std::string atom;
      i = translate_class(source, i, atom);
      if (i == npos) return npos;
      nested.push_back(std::move(atom));
      continue;
    }
    if (c == '\\') {
      if (i + 1 >= source.size() || !valid_escape(source[i + 1], true)) return npos;
      flat += source.substr(i, 2);
      ++i;
      continue;
    }
    flat += c;
  }
  std::string atom;
  if (!op && nested.empty()) {
    atom = negated ? (flat.empty() ? "[\\s\\S]" : "[^" + flat + "]") : union_atom(flat, nested);
    negated = false;
  } else if (!op) {
    atom = union_atom(flat, nested);
  } else {
    operands.push_back(union_atom(flat, nested));
    atom = "(?:";
    for (std::size_t k = 1; k < operands.size(); ++k)
      atom += (op == '-' ? "(?!" : "(?=") + operands[k] + ")";
    atom += operands[0] + ")";
  }
  out += negated ? "(?:(?!" + atom + ")[\\s\\S])" : atom;
  return i;
}

// Capturing groups of the whole expression, for checking back references by number.
std::size_t count_groups(std::string_view source) {
  std::size_t count = 0;
  int class_depth = 0;
  for (std::size_t i = 0; i < source.size(); ++i) {
    char c = source[i];
    if (c == '\\') {
      ++i;
    } else if (c == '[') {
      ++class_depth;
    } else if (c == ']' && class_depth > 0) {
      --class_depth;
    } else if (c == '(' && class_depth == 0) {
      std::string_view rest = source.substr(i);
      if (!rest.starts_with("(?") ||
          (rest.starts_with("(?<") && !rest.starts_with("(?<=") && !rest.starts_with("(?<!")))
        ++count;
    }
  }
  return count;
}

// Repetition counts above this are refused: std::regex copies the repeated expression
// once per count, and its count parser overflows on long digit runs.
constexpr std::size_t kMaxRepeat = 1000;

std::optional<std::string> translate(std::string_view source) {
  std::string out;
  out.reserve(source.size());
  std::vector<std::string> names;  // index + 1 is the group number; "" for unnamed
  const std::size_t groups = count_groups(source);
  for (std::size_t i = 0; i < source.size(); ++i) {
    char c = source[i];
    if (c == '{') {
      // A count "{n}", "{n,}" or "{n,m}"; anything else is left to the engine.
      std::size_t k = i + 1;
      bool large = false;
      for (int number = 0; number < 2; ++number) {
        std::size_t start = k;
        while (k < source.size() && detail::is_ascii_digit(source[k])) ++k;
        std::string_view digits = source.substr(start, k - start);
        if (digits.size() > 4 || (!digits.empty() && std::stoul(std::string(digits)) > kMaxRepeat))
          large = true;
        if (number == 0 && k < source.size() && source[k] == ',')
          ++k;
        else
          break;
      }
      if (large) return std::nullopt;
    }
    if (c == '\\') {
      if (i + 1 >= source.size()) return std::nullopt;
      char e = source[++i];
      if (detail::is_ascii_digit(e)) {
        // "\0" is NUL and takes no digit after it; "\N" must name an existing group.
        std::size_t k = i;
        while (k < source.size() && detail::is_ascii_digit(source[k])) ++k;
        std::string_view digits = source.substr(i, k - i);
        if (e == '0' ? digits.size() > 1
                     : digits.size() > 4 || std::stoul(std::string(digits)) > groups)
          return std::nullopt;
        out += c;
        out += digits;
        i = k - 1;
        continue;
      }
      if (e == 'k' && i + 1 < source.size() && source[i + 1] == '<') {
        auto close = source.find('>', i + 2);
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view name = source.substr(i + 2, close - i - 2);
        std::size_t number = 0;
        for (std::size_t k = 0; k < names.size(); ++k)
          if (names[k] == name) number = k + 1;
        if (number == 0) return std::nullopt;  // forward references are not rewritten
        out += "\\" + std::to_string(number);
        i = close;
        continue;
      }
      if (!valid_escape(e, false)) return std::nullopt;
      out += c;
      out += e;
      continue;
    }
    if (c == '[') {
      i = translate_class(source, i, out);
      if (i == std::string_view::npos) return std::nullopt;
      continue;
    }
    if (c == '(') {
      if (source.substr(i, 3) == "(?<" && i + 3 < source.size() && source[i + 3] != '=' &&
          source[i + 3] != '!') {
        auto close = source.find('>', i + 3);
        if (close == std::string_view::npos) return std::nullopt;
        names.emplace_back(source.substr(i + 3, close - i - 3));
        out += '(';
        i = close;
        continue;
      }
      if (source.substr(i, 2) != "(?") names.emplace_back();
    }
    out += c;
  }
  return out;
}

}  // namespace

std::expected<PatternRegex, RegexError> PatternRegex::compile(std::string_view source,
                                                              bool ignore_case) {
  auto flags = std::regex::ECMAScript;
  if (ignore_case) flags |= std::regex::icase;
  auto translated = translate(source);
  if (!translated) return std::unexpected(RegexError::Unsupported);
  PatternRegex result;
  try {
    // libstdc++'s breadth-first executor needs stack in proportion to the expression, not
    // to the input; its depth-first one recurses per character and overflows the stack
    // on long inputs. Only back references need the latter.
    result.impl_ = std::make_shared<const Impl>(
        Impl{std::regex(*translated, flags | std::regex_constants::__polynomial), false});
    return result;
  } catch (const std::exception&) {
  }
  try {
    result.impl_ = std::make_shared<const Impl>(Impl{std::regex(*translated, flags), true});
    return result;
  } catch (const std::exception&) {
    return std::unexpected(RegexError::Unsupported);
  }
}

namespace {

// The depth-first executor backtracks, and some expressions make it try exponentially
// many ways ("((?:.*)*)" a few dozen times over, from "**" in a pattern, even on an empty
// input). It walks the input through this iterator, which counts every step and gives up
// once the budget is spent; the match then counts as none, as for the recursion limit.
struct StepBudgetExceeded : std::exception {};

constexpr std::uint64_t kDepthFirstSteps = 2'000'000;

class CountingIterator {
 public:
  using iterator_category = std::bidirectional_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator() = default;
  CountingIterator(const char* at, std::uint64_t* steps) : at_(at), steps_(steps) {}

  reference operator*() const {
    step();
    return *at_;
  }
  CountingIterator& operator++() {
    step();
    ++at_;
    return *this;
  }
  CountingIterator operator++(int) {
    auto before = *this;
    ++*this;
    return before;
  }
  CountingIterator& operator--() {
    step();
    --at_;
    return *this;
  }
  CountingIterator operator--(int) {
    auto before = *this;
    --*this;
    return before;
  }
  // Comparisons count as well: at the end of the input the executor loops on them alone.
  friend bool operator==(const CountingIterator& a, const CountingIterator& b) {
    a.step();
    return a.at_ == b.at_;
  }
  const char* base() const { return at_; }

 private:
  void step() const {
    if (steps_ && ++*steps_ > kDepthFirstSteps) throw StepBudgetExceeded();
  }
  const char* at_ = nullptr;
  std::uint64_t* steps_ = nullptr;
};

const char* raw(const char* at) {
  return at;
}
const char* raw(const CountingIterator& at) {
  return at.base();
}

template <typename Iterator>
bool match_with(const std::regex& regex, Iterator begin, Iterator end,
                std::vector<std::optional<std::string>>* groups) {
  std::match_results<Iterator> m;
  if (!std::regex_match(begin, end, m, regex)) return false;
  if (groups) {
    groups->clear();
    for (std::size_t i = 1; i < m.size(); ++i) {
      if (m[i].matched)
        groups->emplace_back(std::string(raw(m[i].first), raw(m[i].second)));
      else
        groups->emplace_back(std::nullopt);
    }
  }
  return true;
}

}  // namespace

bool PatternRegex::match(std::string_view input,
                         std::vector<std::optional<std::string>>* groups) const {
  try {
    if (!impl_->depth_first) return match_with(impl_->regex, input.begin(), input.end(), groups);
    if (input.size() > kDepthFirstLimit) return false;
    std::uint64_t steps = 0;
    return match_with(impl_->regex, CountingIterator(input.data(), &steps),
                      CountingIterator(input.data() + input.size(), &steps), groups);
  } catch (const std::exception&) {
    // The engine's recursion limit (error_complexity, error_stack) on long inputs, or the
    // step budget above.
    return false;
  }
}

}  // namespace url::pattern
