#include "url/url.h"

#include <charconv>
#include <limits>

#include "url/ascii.h"
#include "url/percent_encode.h"
#include "url/record.h"
#include "url/unicode.h"

namespace url {

std::string_view describe(ParseError error) {
  switch (error) {
    case ParseError::EmptyHost:
      return "empty host";
    case ParseError::InvalidInternationalDomainName:
      return "invalid international domain name";
    case ParseError::InvalidPortNumber:
      return "invalid port number";
    case ParseError::InvalidIpv4Address:
      return "invalid IPv4 address";
    case ParseError::InvalidIpv6Address:
      return "invalid IPv6 address";
    case ParseError::InvalidDomainCharacter:
      return "invalid domain character";
    case ParseError::RelativeUrlWithoutBase:
      return "relative URL without a base";
    case ParseError::RelativeUrlWithCannotBeABaseBase:
      return "relative URL with a cannot-be-a-base base";
    case ParseError::CannotBeABaseUrlDoesntHaveAHostToSet:
      return "a cannot-be-a-base URL doesn\u2019t have a host to set";
    case ParseError::UrlTooLong:
      return "URLs more than 4 GB are not supported";
  }
  return "unknown URL error";
}

namespace detail {

Record from_public(const UrlRecord& r) {
  Record out;
  out.scheme = r.scheme;
  out.username = r.username;
  out.password = r.password;
  out.has_host = r.host.has_value();
  if (r.host) out.host = *r.host;
  out.port = r.port;
  out.has_opaque_path = r.has_opaque_path;
  out.path = r.path;
  out.has_query = r.query.has_value();
  if (r.query) out.query = *r.query;
  out.has_fragment = r.fragment.has_value();
  if (r.fragment) out.fragment = *r.fragment;
  return out;
}

UrlRecord to_public(const Record& r) {
  UrlRecord out;
  out.scheme = r.scheme;
  out.username = r.username;
  out.password = r.password;
  if (r.has_host) out.host = r.host;
  out.port = r.port;
  out.has_opaque_path = r.has_opaque_path;
  out.path = r.path;
  if (r.has_query) out.query = r.query;
  if (r.has_fragment) out.fragment = r.fragment;
  return out;
}

namespace {

void append_port(std::uint16_t port, std::string& out) {
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, port).ptr;
  out.append(digits, end);
}

// Whether the serializer writes "/." before the path so that it cannot read as a host.
bool needs_path_dot_prefix(const Record& url) {
  return !url.has_host && !url.has_opaque_path && url.path.size() > 1 && url.path[0] == '/' &&
         url.path[1] == '/';
}

}  // namespace

void serialize_into(const Record& url, bool exclude_fragment, std::string& out) {
  // 1. Let output be url's scheme and U+003A (:) concatenated.
  out.append(url.scheme);
  out.push_back(':');
  // 2. If url's host is non-null:
  if (url.has_host) {
    // 1. Append "//" to output.
    out.append("//");
    // 2. If url includes credentials, then: append url's username; if url's password is
    //    not the empty string, then append U+003A (:), followed by url's password; append
    //    U+0040 (@).
    if (url.includes_credentials()) {
      out.append(url.username);
      if (!url.password.empty()) {
        out.push_back(':');
        out.append(url.password);
      }
      out.push_back('@');
    }
    // 3. Append url's host, serialized, to output.
    out.append(url.host);
    // 4. If url's port is non-null, append U+003A (:) followed by url's port, serialized.
    if (url.port) {
      out.push_back(':');
      append_port(*url.port, out);
    }
  }
  // 3. If url's host is null, url does not have an opaque path, url's path's size is
  //    greater than 1, and url's path[0] is the empty string, then append U+002F (/)
  //    followed by U+002E (.) to output.
  if (needs_path_dot_prefix(url)) out.append("/.");
  // 4. Append the result of URL path serializing url to output.
  out.append(url.path);
  // 5. If url's query is non-null, append U+003F (?), followed by url's query.
  if (url.has_query) {
    out.push_back('?');
    out.append(url.query);
  }
  // 6. If exclude fragment is false and url's fragment is non-null, then append U+0023
  //    (#), followed by url's fragment, to output.
  if (!exclude_fragment && url.has_fragment) {
    out.push_back('#');
    out.append(url.fragment);
  }
}

void append_port_public(std::uint16_t port, std::string& out) {
  append_port(port, out);
}

}  // namespace detail

// Turns a record into a Url: href built once into one buffer, components as offsets.
struct UrlBuilder {
  static std::expected<Url, ParseError> build(const detail::Record& r) {
    std::size_t size = r.scheme.size() + 1 + r.path.size() + 2;
    if (r.has_host) size += 2 + r.username.size() + 1 + r.password.size() + 1 + r.host.size() + 6;
    if (r.has_query) size += 1 + r.query.size();
    if (r.has_fragment) size += 1 + r.fragment.size();
    if (size > std::numeric_limits<std::uint32_t>::max()) {
      return std::unexpected(ParseError::UrlTooLong);
    }
    Url url;
    std::string& h = url.href_;
    h.reserve(size);
    auto at = [&h] { return static_cast<std::uint32_t>(h.size()); };
    h.append(r.scheme);
    url.scheme_end_ = at();
    h.push_back(':');
    url.username_start_ = url.username_end_ = url.password_start_ = url.password_end_ = at();
    url.has_host_ = r.has_host;
    if (r.has_host) {
      h.append("//");
      url.username_start_ = at();
      h.append(r.username);
      url.username_end_ = url.password_start_ = url.password_end_ = at();
      if (r.includes_credentials()) {
        if (!r.password.empty()) {
          h.push_back(':');
          url.password_start_ = at();
          h.append(r.password);
          url.password_end_ = at();
        }
        h.push_back('@');
      }
      url.host_start_ = at();
      h.append(r.host);
      url.host_end_ = url.port_start_ = url.port_end_ = at();
      if (r.port) {
        h.push_back(':');
        url.port_start_ = at();
        detail::append_port_public(*r.port, h);
        url.port_end_ = at();
      }
    } else {
      url.host_start_ = url.host_end_ = url.port_start_ = url.port_end_ = at();
    }
    if (!r.has_host && !r.has_opaque_path && r.path.size() > 1 && r.path[1] == '/') {
      h.append("/.");
    }
    url.opaque_path_ = r.has_opaque_path;
    url.pathname_start_ = at();
    h.append(r.path);
    url.pathname_end_ = url.search_end_ = at();
    url.has_query_ = r.has_query;
    if (r.has_query) {
      h.push_back('?');
      h.append(r.query);
      url.search_end_ = at();
    }
    url.has_fragment_ = r.has_fragment;
    if (r.has_fragment) {
      h.push_back('#');
      h.append(r.fragment);
    }
    return url;
  }

  // A URL that the basic URL parser would return unchanged except for lowercasing the
  // scheme and host, dropping a default port and adding an empty path's "/" is copied
  // straight into href. Anything else (nullopt) goes through the full parser; the fuzz
  // target checks that both agree.
  static std::optional<Url> try_simple(std::string_view in) {
    // NOTE: Every byte is checked once, by the scan of its component; each of those
    // refuses C0 controls, space and non-ASCII bytes, so nothing needs trimming, stripping
    // or decoding.
    std::size_t i = 0;
    while (i < in.size() && is_lower_scheme_char(in[i])) ++i;
    const std::string_view scheme = in.substr(0, i);
    if (!is_special_scheme(scheme) || scheme == "file" || in.substr(i, 3) != "://") {
      return std::nullopt;
    }
    const std::size_t host_start = i + 3;
    std::size_t j = host_start;
    while (j < in.size() && is_simple_host_char(in[j])) ++j;
    const std::string_view host = in.substr(host_start, j - host_start);
    if (host.empty() || host.back() == '.' || ends_in_a_number_or_dot_part(host)) {
      return std::nullopt;
    }
    // 0 stands for "no port": a port 0 is left to the parser.
    std::uint32_t port = 0;
    std::size_t authority_end = j;
    if (j < in.size() && in[j] == ':') {
      std::uint32_t value = 0;
      std::size_t k = j + 1;
      while (k < in.size() && detail::is_ascii_digit(in[k]) && k - j <= 5) {
        value = value * 10 + static_cast<std::uint32_t>(in[k] - '0');
        ++k;
      }
      if (k == j + 1 || value == 0 || value > 65535) return std::nullopt;
      port = value;
      authority_end = k;
    }
    if (authority_end < in.size() && in[authority_end] != '/' && in[authority_end] != '?' &&
        in[authority_end] != '#') {
      return std::nullopt;
    }
    // Path: no byte that would be encoded, no "%" and no segment that starts with "."
    // (which keeps out every single-dot and double-dot segment).
    std::size_t p = authority_end;
    for (;;) {
      // One lookup per byte: the table holds "/", "?", "#", "%" and the refused bytes.
      while (p < in.size() && !kSimplePathStops[static_cast<unsigned char>(in[p])]) ++p;
      if (p == in.size() || in[p] == '?' || in[p] == '#') break;
      if (in[p] != '/') return std::nullopt;
      ++p;
      if (p < in.size() && in[p] == '.') return std::nullopt;
    }
    const std::size_t path_end = p;
    std::size_t query_end = path_end;
    if (p < in.size() && in[p] == '?') {
      ++p;
      // The set holds "#" as well.
      while (p < in.size() && !detail::kSpecialQuerySet[static_cast<unsigned char>(in[p])]) ++p;
      if (p < in.size() && in[p] != '#') return std::nullopt;
      query_end = p;
    }
    for (std::size_t f = query_end + 1; f < in.size(); ++f) {
      if (detail::kFragmentSet[static_cast<unsigned char>(in[f])]) return std::nullopt;
    }

    if (port != 0 && default_port(scheme) == port) port = 0;
    Url url;
    std::string& h = url.href_;
    h.reserve(in.size() + 1);
    h.append(in.substr(0, host_start));
    url.scheme_end_ = static_cast<std::uint32_t>(scheme.size());
    url.username_start_ = url.username_end_ = url.password_start_ = url.password_end_ =
        url.host_start_ = static_cast<std::uint32_t>(host_start);
    h.append(host);
    for (std::size_t k = host_start; k < h.size(); ++k) {
      if (h[k] >= 'A' && h[k] <= 'Z') h[k] = static_cast<char>(h[k] + 32);
    }
    url.host_end_ = url.port_start_ = url.port_end_ = static_cast<std::uint32_t>(h.size());
    if (port != 0) {
      h.push_back(':');
      url.port_start_ = static_cast<std::uint32_t>(h.size());
      detail::append_port_public(static_cast<std::uint16_t>(port), h);
      url.port_end_ = static_cast<std::uint32_t>(h.size());
    }
    url.has_host_ = true;
    url.pathname_start_ = static_cast<std::uint32_t>(h.size());
    if (path_end == authority_end) {
      h.push_back('/');
    } else {
      h.append(in.substr(authority_end, path_end - authority_end));
    }
    url.pathname_end_ = url.search_end_ = static_cast<std::uint32_t>(h.size());
    url.has_query_ = query_end > path_end;
    h.append(in.substr(path_end));
    if (url.has_query_)
      url.search_end_ = url.pathname_end_ + static_cast<std::uint32_t>(query_end - path_end);
    url.has_fragment_ = query_end < in.size();
    return url;
  }

  static constexpr detail::EncodeSet kSimplePathStops = detail::make_set("/\\%", detail::kPathSet);

  static bool is_lower_scheme_char(char c) { return c >= 'a' && c <= 'z'; }
  static constexpr detail::EncodeSet kSimpleHostChars = [] {
    detail::EncodeSet set{};
    for (int c = 0; c < 256; ++c) {
      set[c] = detail::is_ascii_alpha(c) || detail::is_ascii_digit(c) || c == '-' || c == '.' ||
               c == '_';
    }
    return set;
  }();
  static bool is_simple_host_char(char c) {
    return kSimpleHostChars[static_cast<unsigned char>(c)];
  }
  // Whether the host needs the host parser's IPv4 handling: its last label starts with a
  // digit and the host is not already a serialized IPv4 address (four decimal numbers up
  // to 255 without leading zeros), which the parser would return unchanged.
  static bool ends_in_a_number_or_dot_part(std::string_view host) {
    const auto dot = host.rfind('.');
    const auto last = dot == std::string_view::npos ? host : host.substr(dot + 1);
    if (last.empty()) return true;
    if (!detail::is_ascii_digit(last[0])) return false;
    return !is_serialized_ipv4(host);
  }
  static bool is_serialized_ipv4(std::string_view host) {
    int parts = 0;
    std::size_t i = 0;
    while (parts < 4) {
      std::size_t digits = 0;
      unsigned value = 0;
      while (i < host.size() && detail::is_ascii_digit(host[i]) && digits < 4) {
        value = value * 10 + static_cast<unsigned>(host[i] - '0');
        ++i;
        ++digits;
      }
      if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && host[i - digits] == '0')) {
        return false;
      }
      if (++parts < 4) {
        if (i >= host.size() || host[i] != '.') return false;
        ++i;
      }
    }
    return i == host.size();
  }

  static void to_record(const Url& u, detail::Record& r) {
    r.clear();
    const std::string_view h = u.href_;
    r.scheme = u.scheme();
    r.username = u.username();
    r.password = u.password();
    r.has_host = u.has_host_;
    r.host = u.hostname();
    r.port = u.port_number();
    r.has_opaque_path = u.opaque_path_;
    r.path = u.pathname();
    r.has_query = u.has_query_;
    if (u.has_query_) r.query = h.substr(u.pathname_end_ + 1, u.search_end_ - u.pathname_end_ - 1);
    r.has_fragment = u.has_fragment_;
    if (u.has_fragment_) r.fragment = h.substr(u.search_end_ + 1);
  }
};

std::string_view Url::href() const {
  return href_;
}
std::string_view Url::protocol() const {
  return std::string_view(href_).substr(0, scheme_end_ + 1);
}
std::string_view Url::scheme() const {
  return std::string_view(href_).substr(0, scheme_end_);
}
std::string_view Url::username() const {
  return std::string_view(href_).substr(username_start_, username_end_ - username_start_);
}
std::string_view Url::password() const {
  return std::string_view(href_).substr(password_start_, password_end_ - password_start_);
}
std::string_view Url::host() const {
  return std::string_view(href_).substr(host_start_, port_end_ - host_start_);
}
std::string_view Url::hostname() const {
  return std::string_view(href_).substr(host_start_, host_end_ - host_start_);
}
std::string_view Url::port() const {
  return std::string_view(href_).substr(port_start_, port_end_ - port_start_);
}
std::string_view Url::pathname() const {
  return std::string_view(href_).substr(pathname_start_, pathname_end_ - pathname_start_);
}
// https://url.spec.whatwg.org/#dom-url-search: "" for a null or empty query.
std::string_view Url::search() const {
  if (search_end_ - pathname_end_ <= 1) return {};
  return std::string_view(href_).substr(pathname_end_, search_end_ - pathname_end_);
}
// https://url.spec.whatwg.org/#dom-url-hash: "" for a null or empty fragment.
std::string_view Url::hash() const {
  if (!has_fragment_ || href_.size() - search_end_ <= 1) return {};
  return std::string_view(href_).substr(search_end_);
}
bool Url::has_host() const {
  return has_host_;
}
bool Url::has_opaque_path() const {
  return opaque_path_;
}
bool Url::is_special() const {
  return is_special_scheme(scheme());
}
std::optional<std::uint16_t> Url::port_number() const {
  const auto digits = port();
  if (digits.empty()) return std::nullopt;
  std::uint16_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

UrlRecord Url::record() const {
  detail::Record r;
  UrlBuilder::to_record(*this, r);
  return detail::to_public(r);
}

// https://url.spec.whatwg.org/#concept-url-origin, serialized as
// https://html.spec.whatwg.org/multipage/browsers.html#ascii-serialisation-of-an-origin
std::string Url::origin() const {
  const auto s = scheme();
  if (s == "blob") {
    // Let pathURL be the result of parsing the result of URL path serializing url; if it
    // is an "http" or "https" URL, return its origin ("file" origins are opaque).
    const auto path_url = parse(pathname());
    if (path_url && (path_url->scheme() == "http" || path_url->scheme() == "https")) {
      return path_url->origin();
    }
    return "null";
  }
  if (is_special_scheme(s) && s != "file") {
    std::string out;
    out.reserve(port_end_);
    out.append(protocol());
    out.append("//");
    out.append(host());
    return out;
  }
  return "null";
}

std::expected<Url, ParseError> parse(std::string_view input, const Url* base) {
  if (input.size() > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(ParseError::UrlTooLong);
  }
  if (!base) {
    if (auto simple = UrlBuilder::try_simple(input)) return *std::move(simple);
  }
  return detail::parse_without_shortcut(input, base);
}

std::expected<Url, ParseError> detail::parse_without_shortcut(std::string_view input,
                                                              const Url* base) {
  // Scratch records keep their capacity from one parse to the next on this thread.
  thread_local detail::Record record;
  thread_local detail::Record base_record;
  thread_local std::string decoded;
  const std::string_view scalar = to_scalar_value_string(input, decoded);
  const detail::Record* base_ptr = nullptr;
  if (base) {
    UrlBuilder::to_record(*base, base_record);
    base_ptr = &base_record;
  }
  if (auto r = detail::run_basic_url_parser(scalar, base_ptr, record, std::nullopt); !r) {
    return std::unexpected(r.error());
  }
  return UrlBuilder::build(record);
}

std::expected<OverrideResult, ParseError> basic_url_parse(std::string_view input,
                                                          const UrlRecord* base, UrlRecord& url,
                                                          State state_override) {
  if (input.size() > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(ParseError::UrlTooLong);
  }
  // NOTE: The host setters return early on a URL with an opaque path; as the parser is
  // the only entry point here, it reports that case itself.
  if (url.has_opaque_path && (state_override == State::Host || state_override == State::Hostname)) {
    return std::unexpected(ParseError::CannotBeABaseUrlDoesntHaveAHostToSet);
  }
  std::string decoded;
  const std::string_view scalar = to_scalar_value_string(input, decoded);
  detail::Record working = detail::from_public(url);
  std::optional<detail::Record> base_record;
  if (base) base_record = detail::from_public(*base);
  auto result = detail::run_basic_url_parser(scalar, base_record ? &*base_record : nullptr, working,
                                             state_override);
  // A failed run leaves url as it was, so a failure never leaves a half-changed record.
  if (result) url = detail::to_public(working);
  return result;
}

std::string serialize(const UrlRecord& url, bool exclude_fragment) {
  std::string out;
  detail::serialize_into(detail::from_public(url), exclude_fragment, out);
  return out;
}

}  // namespace url
