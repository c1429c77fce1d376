// Public face of our WHATWG URL Standard implementation (https://url.spec.whatwg.org/).
// Depends on nothing else of the project.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace url {

// One kind per failure description; describe() gives the exact text.
enum class ParseError {
  EmptyHost,                             // "empty host"
  InvalidInternationalDomainName,        // "invalid international domain name"
  InvalidPortNumber,                     // "invalid port number"
  InvalidIpv4Address,                    // "invalid IPv4 address"
  InvalidIpv6Address,                    // "invalid IPv6 address"
  InvalidDomainCharacter,                // "invalid domain character"
  RelativeUrlWithoutBase,                // "relative URL without a base"
  RelativeUrlWithCannotBeABaseBase,      // "relative URL with a cannot-be-a-base base"
  CannotBeABaseUrlDoesntHaveAHostToSet,  // "a cannot-be-a-base URL doesn’t have a host to set"
  UrlTooLong,                            // "URLs more than 4 GB are not supported"
};

std::string_view describe(ParseError error);

// https://url.spec.whatwg.org/#special-scheme: the special schemes and their default ports
// ("file" has none). The one table of them in the tree.
struct SpecialScheme {
  std::string_view name;
  std::optional<std::uint16_t> default_port;
};
inline constexpr std::array<SpecialScheme, 6> kSpecialSchemes = {{
    {"ftp", 21},
    {"file", std::nullopt},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

// https://url.spec.whatwg.org/#is-special
bool is_special_scheme(std::string_view scheme);
// https://url.spec.whatwg.org/#default-port (nullopt for "file" and non-special schemes)
std::optional<std::uint16_t> default_port(std::string_view scheme);

// https://url.spec.whatwg.org/#url-representation
// The record the basic URL parser works on. URL Pattern's canonicalisation drives the
// parser with a state override on such records, so it is public.
struct UrlRecord {
  std::string scheme;
  std::string username;
  std::string password;
  // Serialized host (domain, dotted IPv4, "[ipv6]", opaque host or the empty host);
  // nullopt is the null host.
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;
  // An opaque path is kept as its text. A list path is kept serialized: every segment
  // preceded by "/", so the empty list is "" and the list [""] is "/".
  bool has_opaque_path = false;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

// https://url.spec.whatwg.org/#scheme-start-state and the states after it, as named there.
enum class State {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  PathOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Hostname,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

// Result of a parse with a state override: the standard returns nothing, failure, or
// (on some early-outs) leaves the record unchanged.
enum class OverrideResult { Changed, Unchanged };

// https://url.spec.whatwg.org/#concept-basic-url-parser with url and state override given.
std::expected<OverrideResult, ParseError> basic_url_parse(std::string_view input,
                                                          const UrlRecord* base, UrlRecord& url,
                                                          State state_override);

// https://url.spec.whatwg.org/#concept-url-serializer
std::string serialize(const UrlRecord& url, bool exclude_fragment = false);

// A parsed URL: its href with the components as slices of it, so the getters allocate
// nothing. Only parse() makes one, so a Url always holds a valid URL.
class Url {
 public:
  std::string_view href() const;
  std::string_view protocol() const;  // scheme followed by ":"
  std::string_view scheme() const;    // without the ":"
  std::string_view username() const;
  std::string_view password() const;
  std::string_view host() const;  // hostname and, if present, ":" port
  std::string_view hostname() const;
  std::string_view port() const;  // "" when the port is null
  std::string_view pathname() const;
  std::string_view search() const;  // "" or "?" query
  std::string_view hash() const;    // "" or "#" fragment
  std::string origin() const;       // https://url.spec.whatwg.org/#dom-url-origin
  bool has_host() const;
  bool has_opaque_path() const;
  bool is_special() const;
  std::optional<std::uint16_t> port_number() const;
  UrlRecord record() const;

  friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

 private:
  Url() = default;
  friend std::expected<Url, ParseError> parse(std::string_view, const Url*);
  friend struct UrlBuilder;
  std::string href_;
  // Offsets into href_: [0, scheme_end_) is the scheme, href_[scheme_end_] is ":".
  // Each component is the slice [x_start_, x_end_); the query is (pathname_end_,
  // search_end_) after its "?", the fragment follows the "#" at search_end_.
  std::uint32_t scheme_end_ = 0, username_start_ = 0, username_end_ = 0, password_start_ = 0,
                password_end_ = 0, host_start_ = 0, host_end_ = 0, port_start_ = 0, port_end_ = 0,
                pathname_start_ = 0, pathname_end_ = 0, search_end_ = 0;
  bool has_host_ = false, opaque_path_ = false, has_query_ = false, has_fragment_ = false;
};

// https://url.spec.whatwg.org/#concept-basic-url-parser without state override.
std::expected<Url, ParseError> parse(std::string_view input, const Url* base = nullptr);

}  // namespace url
