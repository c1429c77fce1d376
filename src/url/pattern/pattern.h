// URL patterns as the WHATWG URL Pattern Standard defines them
// (https://urlpattern.spec.whatwg.org/), on top of our URL parser.
//
// A pattern is compiled once; every component whose parts are fixed text and wildcards
// matches directly, without a regular-expression engine. Only components with regexp
// groups or modifiers go through regex.h. src/url/README.md names the layers below.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "url/url.h"

namespace url {

// Every way in which building or using a pattern fails (the standard's TypeError).
enum class PatternError {
  InvalidPatternSyntax,      // a tokenizer error in strict mode
  UnexpectedToken,           // the pattern parser met a token it cannot place
  DuplicateGroupName,        // two groups of one component share a name
  InvalidRegularExpression,  // a regexp group the engine does not accept
  InvalidComponent,          // a component's text is refused by URL canonicalisation
  RelativeWithoutBase,       // a relative constructor string without a base URL
  InvalidBaseUrl,            // the base URL does not parse
  BaseUrlWithDictionary,     // a base URL given beside a dictionary input
};

std::string_view describe(PatternError error);

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatterninit
// A member that is nullopt does not exist in the dictionary.
struct UrlPatternInit {
  std::optional<std::string> protocol{};
  std::optional<std::string> username{};
  std::optional<std::string> password{};
  std::optional<std::string> hostname{};
  std::optional<std::string> port{};
  std::optional<std::string> pathname{};
  std::optional<std::string> search{};
  std::optional<std::string> hash{};
  std::optional<std::string> base_url{};
  friend bool operator==(const UrlPatternInit&, const UrlPatternInit&) = default;
};

struct UrlPatternOptions {
  bool ignore_case = false;
};

using UrlPatternInput = std::variant<std::string, UrlPatternInit>;

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatterncomponentresult
struct ComponentResult {
  std::string input;
  // In the order of the component's groups; nullopt is a group that did not take part.
  std::vector<std::pair<std::string, std::optional<std::string>>> groups;
};

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatternresult
struct UrlPatternResult {
  std::vector<UrlPatternInput> inputs;
  ComponentResult protocol, username, password, hostname, port, pathname, search, hash;
};

// https://urlpattern.spec.whatwg.org/#parse-a-constructor-string
// For callers that adjust the dictionary before creating the pattern from it.
std::expected<UrlPatternInit, PatternError> parse_constructor_string(std::string_view input);

namespace pattern {
struct Component;
}

// https://urlpattern.spec.whatwg.org/#url-pattern
// Only create() makes one, so a UrlPattern always holds eight compiled components.
class UrlPattern {
 public:
  // https://urlpattern.spec.whatwg.org/#url-pattern-create
  static std::expected<UrlPattern, PatternError> create(
      const UrlPatternInput& input, std::optional<std::string_view> base_url = std::nullopt,
      UrlPatternOptions options = {});

  // The normalised pattern strings.
  std::string_view protocol() const;
  std::string_view username() const;
  std::string_view password() const;
  std::string_view hostname() const;
  std::string_view port() const;
  std::string_view pathname() const;
  std::string_view search() const;
  std::string_view hash() const;
  bool has_regexp_groups() const;

  // https://urlpattern.spec.whatwg.org/#dom-urlpattern-test and exec: an error only for a
  // base URL given beside a dictionary; nullopt / false when nothing matches.
  std::expected<bool, PatternError> test(
      const UrlPatternInput& input, std::optional<std::string_view> base_url = std::nullopt) const;
  std::expected<std::optional<UrlPatternResult>, PatternError> exec(
      const UrlPatternInput& input, std::optional<std::string_view> base_url = std::nullopt) const;

  // Matching against an already parsed URL, without allocating: the access check's path.
  bool test(const Url& url) const;

 private:
  UrlPattern() = default;
  std::shared_ptr<const pattern::Component> components_[8];
};

}  // namespace url
