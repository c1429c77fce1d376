// https://urlpattern.spec.whatwg.org/#urlpattern-class: creating a pattern from its
// compiled components, and matching URLs against it.
#include "url/pattern/pattern.h"

#include <array>

#include "unicode/codec.h"
#include "url/pattern/canonicalization.h"
#include "url/pattern/component.h"
#include "url/pattern/constructor_string_parser.h"
#include "url/pattern/init.h"
#include "url/pattern/result.h"

namespace url {

// The returned views point at string literals, so they stay valid for the whole run of the
// program.
std::string_view describe(PatternError error) {
  switch (error) {
    case PatternError::InvalidPatternSyntax:
      return "invalid pattern syntax";
    case PatternError::UnexpectedToken:
      return "unexpected token in pattern";
    case PatternError::DuplicateGroupName:
      return "duplicate group name in pattern";
    case PatternError::InvalidRegularExpression:
      return "invalid regular expression in pattern";
    case PatternError::InvalidComponent:
      return "invalid URL component in pattern";
    case PatternError::RelativeWithoutBase:
      return "relative pattern without a base URL";
    case PatternError::InvalidBaseUrl:
      return "invalid base URL";
    case PatternError::BaseUrlWithDictionary:
      return "base URL given beside a dictionary";
  }
  // Reached only by a value that is none of the enumerators; the switch has a case for each of
  // them and no default.
  return "pattern error";
}

// Converts and parses text just as create() does, but skips its check for a missing protocol, so a
// relative string can come back with protocol unset.
std::expected<UrlPatternInit, PatternError> parse_constructor_string(std::string_view input) {
  return pattern::parse_a_constructor_string(unicode::to_scalar_value_string(input));
}

namespace {

using namespace pattern;

// https://urlpattern.spec.whatwg.org/#hostname-pattern-is-an-ipv6-address
bool hostname_pattern_is_an_ipv6_address(std::string_view input) {
  // Looks only at how the pattern begins: "[::1]", "{[" and "\[" count as IPv6, "*.example.com"
  // does not. The size check protects input[1], so a lone "[" is refused.
  if (input.size() < 2) return false;
  if (input[0] == '[') return true;
  if (input[0] == '{' && input[1] == '[') return true;
  if (input[0] == '\\' && input[1] == '[') return true;
  return false;
}

// Pairs the component's group names with captures by position. A name without a capture gets
// nullopt, and captures beyond the names are dropped.
ComponentResult create_a_component_match_result(const Component& component, std::string_view input,
                                                std::vector<std::optional<std::string>> groups) {
  ComponentResult result;
  result.input = input;
  for (std::size_t i = 0; i < component.group_name_list.size(); ++i)
    result.groups.emplace_back(component.group_name_list[i],
                               i < groups.size() ? std::move(groups[i]) : std::nullopt);
  return result;
}

// Gives the slot of each component in components_. The value and result arrays in exec() are
// written out in this same order, so a change here has to be made there too.
enum ComponentIndex {
  kProtocol,
  kUsername,
  kPassword,
  kHostname,
  kPort,
  kPathname,
  kSearch,
  kHash
};

}  // namespace

// https://urlpattern.spec.whatwg.org/#url-pattern-create
std::expected<UrlPattern, PatternError> UrlPattern::create(const UrlPatternInput& input,
                                                           std::optional<std::string_view> base_url,
                                                           UrlPatternOptions options) {
  UrlPatternInit init;
  // Constructor text takes its base URL from the separate argument, while a dictionary carries its
  // own in base_url. A second one beside a dictionary is therefore an error.
  if (const auto* text = std::get_if<std::string>(&input)) {
    auto parsed = parse_a_constructor_string(unicode::to_scalar_value_string(*text));
    if (!parsed) return Unexpected(parsed.error());
    init = std::move(*parsed);
    // Text such as "/foo" names no protocol, so it needs a base URL to complete it. Syntax errors
    // have already been reported by this point.
    if (!base_url && !init.protocol) return Unexpected(PatternError::RelativeWithoutBase);
    if (base_url) init.base_url = unicode::to_scalar_value_string(*base_url);
  } else {
    if (base_url) return Unexpected(PatternError::BaseUrlWithDictionary);
    init = to_scalar_value_strings(std::get<UrlPatternInit>(input));
  }
  // Passing false keeps components that nobody supplied as nullopt, so the next step can tell them
  // from empty ones.
  auto processed = process_a_urlpatterninit(init, InitType::Pattern, false);
  if (!processed) return Unexpected(processed.error());
  UrlPatternInit& processed_init = *processed;
  // An unset component accepts anything, while one set to the empty string stays empty. A
  // dictionary with only a hostname thus ends up with "*" in the other seven.
  for (auto* f : {&processed_init.protocol, &processed_init.username, &processed_init.password,
                  &processed_init.hostname, &processed_init.port, &processed_init.pathname,
                  &processed_init.search, &processed_init.hash})
    if (!*f) *f = "*";
  // A parsed URL reports its scheme's default port as empty, so a pattern for "https" with "443"
  // must hold an empty port to match. This compares literal text; a protocol such as "http{s}?"
  // keeps its port.
  if (is_special_scheme(*processed_init.protocol)) {
    auto port = default_port(*processed_init.protocol);
    if (port && *processed_init.port == std::to_string(*port)) processed_init.port = "";
  }
  UrlPattern url_pattern;
  // Compiles one component and stores it in its slot. The shared pointer to const lets copies of a
  // UrlPattern share the compiled form.
  auto set = [&](ComponentIndex i, std::string_view value, EncodingCallback callback,
                 const Options& opts) -> Result<void> {
    auto component = compile_a_component(value, callback, opts);
    if (!component) return Unexpected(component.error());
    url_pattern.components_[i] = std::make_shared<const Component>(std::move(*component));
    return {};
  };
  // The caller's ignore_case reaches pathname, search and hash only; the first five components are
  // compiled with fixed options.
  Options compile_options = kDefaultOptions;
  compile_options.ignore_case = options.ignore_case;
  // Each step runs only if the one before it succeeded, so r ends up holding the first error.
  // Protocol has to come first because the choice made for the pathname reads its compiled
  // component.
  Result<void> r =
      set(kProtocol, *processed_init.protocol, canonicalize_a_protocol, kDefaultOptions);
  if (r) r = set(kUsername, *processed_init.username, canonicalize_a_username, kDefaultOptions);
  if (r) r = set(kPassword, *processed_init.password, canonicalize_a_password, kDefaultOptions);
  if (r) {
    // Picks the canonicalising callback from the text before compilation, as the callback is
    // needed while the pattern is being compiled.
    if (hostname_pattern_is_an_ipv6_address(*processed_init.hostname))
      r = set(kHostname, *processed_init.hostname, canonicalize_an_ipv6_hostname, kHostnameOptions);
    else
      r = set(kHostname, *processed_init.hostname, canonicalize_a_hostname, kHostnameOptions);
  }
  if (r) r = set(kPort, *processed_init.port, canonicalize_a_port_callback, kDefaultOptions);
  if (r) {
    // Asks the compiled protocol instead of comparing text, so a pattern like "http{s}?" also gets
    // the pathname options, whereas "data" is compiled as an opaque path.
    if (protocol_component_matches_a_special_scheme(*url_pattern.components_[kProtocol])) {
      Options path_compile_options = kPathnameOptions;
      path_compile_options.ignore_case = options.ignore_case;
      r = set(kPathname, *processed_init.pathname, canonicalize_a_pathname, path_compile_options);
    } else {
      r = set(kPathname, *processed_init.pathname, canonicalize_an_opaque_pathname,
              compile_options);
    }
  }
  if (r) r = set(kSearch, *processed_init.search, canonicalize_a_search, compile_options);
  if (r) r = set(kHash, *processed_init.hash, canonicalize_a_hash, compile_options);
  if (!r) return Unexpected(r.error());
  return url_pattern;
}

// Returns a view into the compiled component, as the seven accessors below do. It stays valid
// while this pattern or a copy sharing the component is alive.
std::string_view UrlPattern::protocol() const {
  return components_[kProtocol]->pattern_string;
}
std::string_view UrlPattern::username() const {
  return components_[kUsername]->pattern_string;
}
std::string_view UrlPattern::password() const {
  return components_[kPassword]->pattern_string;
}
std::string_view UrlPattern::hostname() const {
  return components_[kHostname]->pattern_string;
}
std::string_view UrlPattern::port() const {
  return components_[kPort]->pattern_string;
}
std::string_view UrlPattern::pathname() const {
  return components_[kPathname]->pattern_string;
}
std::string_view UrlPattern::search() const {
  return components_[kSearch]->pattern_string;
}
std::string_view UrlPattern::hash() const {
  return components_[kHash]->pattern_string;
}

// https://urlpattern.spec.whatwg.org/#url-pattern-has-regexp-groups
bool UrlPattern::has_regexp_groups() const {
  for (const auto& c : components_)
    if (c->has_regexp_groups) return true;
  return false;
}

// https://urlpattern.spec.whatwg.org/#url-pattern-match
std::expected<std::optional<UrlPatternResult>, PatternError> UrlPattern::exec(
    const UrlPatternInput& input, std::optional<std::string_view> base_url_string) const {
  // Holds the text to match for each component, indexed by ComponentIndex whichever kind of input
  // supplied it.
  std::array<std::string, 8> values;
  UrlPatternResult result;
  // Records the input as the caller gave it, before any conversion.
  result.inputs.push_back(input);
  if (const auto* init = std::get_if<UrlPatternInit>(&input)) {
    if (base_url_string) return Unexpected(PatternError::BaseUrlWithDictionary);
    // Passing true makes absent components empty strings, which is why all eight can be
    // dereferenced below.
    auto apply_result =
        process_a_urlpatterninit(to_scalar_value_strings(*init), InitType::Url, true);
    // Input that cannot be processed into a URL counts as no match, not as an error.
    if (!apply_result) return std::nullopt;
    values = {*apply_result->protocol, *apply_result->username, *apply_result->password,
              *apply_result->hostname, *apply_result->port,     *apply_result->pathname,
              *apply_result->search,   *apply_result->hash};
  } else {
    std::optional<Url> base_url;
    if (base_url_string) {
      auto parsed = parse(unicode::to_scalar_value_string(*base_url_string));
      // An invalid base URL means no match, even if the input would parse without it.
      if (!parsed) return std::nullopt;
      base_url = std::move(*parsed);
      result.inputs.push_back(std::string(*base_url_string));
    }
    auto url = parse(unicode::to_scalar_value_string(std::get<std::string>(input)),
                     base_url ? &*base_url : nullptr);
    if (!url) return std::nullopt;
    // Patterns hold search and hash without their leading '?' or '#', so the URL's are cut to the
    // same form. The dictionary branch has had this done already.
    auto strip = [](std::string_view s) { return std::string(s.empty() ? s : s.substr(1)); };
    values = {std::string(url->scheme()),   std::string(url->username()),
              std::string(url->password()), std::string(url->hostname()),
              std::string(url->port()),     std::string(url->pathname()),
              strip(url->search()),         strip(url->hash())};
  }
  std::array<std::vector<std::optional<std::string>>, 8> groups;
  // All eight components must match, and the first refusal ends the search before any result is
  // built.
  for (std::size_t i = 0; i < 8; ++i)
    if (!components_[i]->exec(values[i], &groups[i])) return std::nullopt;
  // Maps slot numbers to the named members of the result, in ComponentIndex order.
  ComponentResult* out[8] = {&result.protocol, &result.username, &result.password, &result.hostname,
                             &result.port,     &result.pathname, &result.search,   &result.hash};
  for (std::size_t i = 0; i < 8; ++i)
    *out[i] = create_a_component_match_result(*components_[i], values[i], std::move(groups[i]));
  return result;
}

std::expected<bool, PatternError> UrlPattern::test(const UrlPatternInput& input,
                                                   std::optional<std::string_view> base_url) const {
  // Does the full work of exec() and keeps only whether it matched. An error is passed on, while
  // an empty optional becomes false.
  auto result = exec(input, base_url);
  if (!result) return Unexpected(result.error());
  return result->has_value();
}

// Passing nullptr asks for no captures. All eight must match, so the order of the calls affects
// speed but not the answer.
bool UrlPattern::test(const Url& url) const {
  // Returns a view where exec() builds a string, so "?q=1" becomes "q=1" without a copy.
  auto strip = [](std::string_view s) { return s.empty() ? s : s.substr(1); };
  // The components that tell origins apart first: a refusal is decided early.
  return components_[kProtocol]->exec(url.scheme(), nullptr) &&
         components_[kHostname]->exec(url.hostname(), nullptr) &&
         components_[kPort]->exec(url.port(), nullptr) &&
         components_[kUsername]->exec(url.username(), nullptr) &&
         components_[kPassword]->exec(url.password(), nullptr) &&
         components_[kPathname]->exec(url.pathname(), nullptr) &&
         components_[kSearch]->exec(strip(url.search()), nullptr) &&
         components_[kHash]->exec(strip(url.hash()), nullptr);
}

}  // namespace url
