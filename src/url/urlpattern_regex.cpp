#include "url/urlpattern_regex.h"

#include <regex>
#include <vector>

namespace url {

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
// "[^]" becomes "[\s\S]", a named group "(?<name>" a plain group (named groups are
// numbered like any other, so the group indices stay the same) and "\k<name>" the
// back reference by number. Other later features (lookbehind, \p{...}, class set
// operations) are left to the engine, which refuses or misreads them.
std::optional<std::string> translate(std::string_view source) {
  std::string out;
  out.reserve(source.size());
  std::vector<std::string> names;  // index + 1 is the group number; "" for unnamed
  int class_depth = 0;
  constexpr std::string_view kSyntax = "^$\\.*+?()[]{}|/";
  constexpr std::string_view kClassPunctuators = "&-!#%,:;<=>@`~";
  for (std::size_t i = 0; i < source.size(); ++i) {
    char c = source[i];
    if (c == '\\') {
      if (i + 1 >= source.size()) return std::nullopt;
      char e = source[++i];
      bool ok = kSyntax.find(e) != std::string_view::npos ||
                std::string_view("dDsSwWfnrtvcxu0").find(e) != std::string_view::npos;
      if (class_depth > 0)
        ok = ok || e == 'b' || kClassPunctuators.find(e) != std::string_view::npos;
      else
        ok = ok || e == 'b' || e == 'B' || (e >= '1' && e <= '9');
      if (!ok && e == 'k' && class_depth == 0 && i + 1 < source.size() && source[i + 1] == '<') {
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
      if (!ok) return std::nullopt;
      out += c;
      out += e;
      continue;
    }
    if (class_depth == 0 && source.substr(i, 3) == "[^]") {
      out += "[\\s\\S]";
      i += 2;
      continue;
    }
    if (c == '[') {
      ++class_depth;
    } else if (c == ']' && class_depth > 0) {
      --class_depth;
    } else if (c == '(' && class_depth == 0) {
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

bool PatternRegex::match(std::string_view input,
                         std::vector<std::optional<std::string>>* groups) const {
  if (impl_->depth_first && input.size() > kDepthFirstLimit) return false;
  try {
    std::match_results<std::string_view::const_iterator> m;
    if (!std::regex_match(input.begin(), input.end(), m, impl_->regex)) return false;
    if (groups) {
      groups->clear();
      for (std::size_t i = 1; i < m.size(); ++i) {
        if (m[i].matched)
          groups->emplace_back(std::string(m[i].first, m[i].second));
        else
          groups->emplace_back(std::nullopt);
      }
    }
    return true;
  } catch (const std::exception&) {
    // The engine's recursion limit (error_complexity, error_stack) on long inputs.
    return false;
  }
}

}  // namespace url
