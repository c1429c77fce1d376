#include "url/url.h"

#include <array>
#include <charconv>
#include <cstring>
#include <limits>

#include "unicode/codec.h"
#include "url/ascii.h"
#include "url/percent_encode.h"
#include "url/record.h"
#include "url/thread_scratch.h"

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

bool is_special_scheme(std::string_view scheme) {
  return detail::scheme_kind(scheme) != detail::SchemeKind::NotSpecial;
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  return detail::default_port(detail::scheme_kind(scheme));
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

namespace {

// Non-zero for the bytes that the shortcut passes over: in a path, all but those to
// encode, "%", "\" and "." (where the shortcut looks for a dot segment); in a query and a
// fragment, all but those to encode.
constexpr std::array<unsigned char, 256> allowed(const detail::EncodeSet& set,
                                                 std::string_view also_not) {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = !set[c];
  for (char c : also_not) table[static_cast<unsigned char>(c)] = 0;
  return table;
}

}  // namespace

// Turns a record into a Url: href built once into one buffer, components as offsets.
struct UrlBuilder {
  static std::expected<Url, ParseError> build(const detail::Record& r) {
    // The serializer's output (https://url.spec.whatwg.org/#concept-url-serializer), its
    // size known first, written in one go into the one allocation of href.
    char port[8];
    std::size_t port_size = 0;
    if (r.has_host && r.port) {
      port_size =
          static_cast<std::size_t>(std::to_chars(port, port + sizeof port, *r.port).ptr - port);
    }
    const bool credentials = r.has_host && r.includes_credentials();
    const bool dot_prefix = detail::needs_path_dot_prefix(r);
    std::size_t size = r.scheme.size() + 1 + r.path.size() + (dot_prefix ? 2 : 0);
    if (r.has_host) size += 2 + r.host.size() + (port_size ? 1 + port_size : 0);
    if (credentials)
      size += r.username.size() + (r.password.empty() ? 0 : 1 + r.password.size()) + 1;
    if (r.has_query) size += 1 + r.query.size();
    if (r.has_fragment) size += 1 + r.fragment.size();
    if (size > std::numeric_limits<std::uint32_t>::max()) {
      return std::unexpected(ParseError::UrlTooLong);
    }
    Url url;
    url.href_.resize_and_overwrite(size, [&](char* const begin, std::size_t) {
      char* o = begin;
      auto put = [&o](std::string_view s) {
        std::memcpy(o, s.data(), s.size());
        o += s.size();
      };
      auto at = [&] { return static_cast<std::uint32_t>(o - begin); };
      put(r.scheme);
      url.scheme_end_ = at();
      *o++ = ':';
      url.username_start_ = url.username_end_ = url.password_start_ = url.password_end_ = at();
      if (r.has_host) {
        put("//");
        url.username_start_ = url.username_end_ = url.password_start_ = url.password_end_ = at();
        if (credentials) {
          put(r.username);
          url.username_end_ = url.password_start_ = url.password_end_ = at();
          if (!r.password.empty()) {
            *o++ = ':';
            url.password_start_ = at();
            put(r.password);
            url.password_end_ = at();
          }
          *o++ = '@';
        }
        url.host_start_ = at();
        put(r.host);
        url.host_end_ = url.port_start_ = url.port_end_ = at();
        if (port_size) {
          *o++ = ':';
          url.port_start_ = at();
          put(std::string_view(port, port_size));
          url.port_end_ = at();
        }
      } else {
        url.host_start_ = url.host_end_ = url.port_start_ = url.port_end_ = at();
      }
      if (dot_prefix) put("/.");
      url.pathname_start_ = at();
      put(r.path);
      url.pathname_end_ = url.search_end_ = at();
      if (r.has_query) {
        *o++ = '?';
        put(r.query);
        url.search_end_ = at();
      }
      if (r.has_fragment) {
        *o++ = '#';
        put(r.fragment);
      }
      return static_cast<std::size_t>(o - begin);
    });
    url.has_host_ = r.has_host;
    url.opaque_path_ = r.has_opaque_path;
    url.has_query_ = r.has_query;
    url.has_fragment_ = r.has_fragment;
    return url;
  }

  // A URL that the basic URL parser would return unchanged except for lowercasing the
  // scheme, serializing the host, dropping a default port and dot segments and adding an
  // empty path's "/" is copied straight into href: into url, which is new, so that parse()
  // returns it with one move. A host the host parser refuses fails the parse as the full
  // parser would (error). Anything else (NotTaken, url left alone) goes through the full
  // parser; the fuzz target checks that both agree.
  enum class Shortcut { Taken, Failed, NotTaken };
  static Shortcut try_simple(std::string_view in, Url& url, ParseError& error) {
    // NOTE: Every byte is checked once, by the scan of its component; each of those but
    // the host's refuses C0 controls, space and non-ASCII bytes, so nothing needs
    // trimming, stripping or decoding. A host that is more than ASCII letters, digits,
    // "-", "_" and "." goes through the host parser as the host state would hand it over;
    // if that fails, the full parser decides (a tab, say, would have been removed first).
    // The scheme: ASCII letters, lowercased on the way; a special scheme but "file".
    std::size_t i = 0;
    char scheme_text[5];
    for (; i < in.size() && i < 6 && detail::is_ascii_alpha(in[i]); ++i) {
      if (i < 5) scheme_text[i] = static_cast<char>(in[i] | 0x20);
    }
    if (i > 5 || in.substr(i, 3) != "://") return Shortcut::NotTaken;
    const std::string_view scheme(scheme_text, i);
    const auto kind = detail::scheme_kind(scheme);
    if (kind == detail::SchemeKind::NotSpecial || kind == detail::SchemeKind::File) {
      return Shortcut::NotTaken;
    }
    const std::size_t host_start = i + 3;
    std::size_t j = host_start;
    unsigned host_bytes = 0;
    {
      const auto* s = reinterpret_cast<const unsigned char*>(in.data());
      const auto& t = kSimpleHostBytes;
      for (; j + 4 <= in.size(); j += 4) {
        const unsigned a = t[s[j]], b = t[s[j + 1]], c = t[s[j + 2]], d = t[s[j + 3]];
        if (!(a & b & c & d)) break;
        host_bytes |= a | b | c | d;
      }
      for (unsigned b; j < in.size() && (b = t[s[j]]); ++j) host_bytes |= b;
    }
    bool plain_host = true, non_ascii_host = false, control_in_host = false;
    if (j < in.size() && kHostScan[static_cast<unsigned char>(in[j])] != kEndsHost &&
        in[j] != ':') {
      // The rest of the host as the host state finds its end: the first ":" outside
      // brackets, or what ends the authority. A "@" (userinfo) or "\" is left to the
      // full parser.
      plain_host = false;
      for (bool inside_brackets = false; j < in.size(); ++j) {
        const unsigned kind = kHostScan[static_cast<unsigned char>(in[j])];
        if (kind == kInHost) continue;
        if (kind == kNonAsciiInHost) {
          non_ascii_host = true;
        } else if (kind == kControlInHost) {
          control_in_host = true;
        } else if (kind == kOpensBracket) {
          inside_brackets = true;
        } else if (kind == kClosesBracket) {
          inside_brackets = false;
        } else if (kind == kColon) {
          if (!inside_brackets) break;
        } else if (kind == kEndsHost) {
          break;
        } else {
          return Shortcut::NotTaken;
        }
      }
    }
    const std::string_view host = in.substr(host_start, j - host_start);
    if (host.empty()) return Shortcut::NotTaken;
    // A domain whose last label may be a number is left to the host parser.
    if (plain_host && (host.back() == '.' || ends_in_a_number_or_dot_part(host))) {
      plain_host = false;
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
      if (k == j + 1 || value == 0 || value > 65535) return Shortcut::NotTaken;
      port = value;
      authority_end = k;
    }
    if (authority_end < in.size() && in[authority_end] != '/' && in[authority_end] != '?' &&
        in[authority_end] != '#') {
      return Shortcut::NotTaken;
    }
    // Path: no byte that would be encoded and no "%" (so no "%2e"); whether a segment is
    // "." or ".." (what follows its dots ends it).
    std::size_t p = authority_end;
    bool dot_segments = false;
    for (;;) {
      p = skip(in, p, kSimplePathBytes);
      if (p == in.size() || in[p] != '.') break;
      if (in[p - 1] == '/') {
        const std::size_t after = p + 1 < in.size() && in[p + 1] == '.' ? p + 2 : p + 1;
        dot_segments |=
            after == in.size() || in[after] == '/' || in[after] == '?' || in[after] == '#';
      }
      ++p;
    }
    if (p < in.size() && in[p] != '?' && in[p] != '#') return Shortcut::NotTaken;
    const std::size_t path_end = p;
    std::size_t query_end = path_end;
    if (p < in.size() && in[p] == '?') {
      // The set holds "#" as well.
      p = skip(in, p + 1, kSimpleQueryBytes);
      if (p < in.size() && in[p] != '#') return Shortcut::NotTaken;
      query_end = p;
    }
    if (query_end < in.size() && skip(in, query_end + 1, kSimpleFragmentBytes) != in.size()) {
      return Shortcut::NotTaken;
    }

    // The serialized host: the input's, lowercased, or the host parser's.
    std::string& parsed_host = detail::thread_scratch<std::string, detail::Scratch::ShortcutHost>();
    std::string_view host_out = host;
    if (!plain_host) {
      if (non_ascii_host && !unicode::is_valid_utf8(host)) return Shortcut::NotTaken;
      parsed_host.clear();
      if (auto r = detail::host_parse(host, false, parsed_host); !r) {
        // Without a C0 control or space (which the full parser would trim or remove) the
        // full parser hands the host parser this same host first, and fails as it did.
        if (control_in_host) return Shortcut::NotTaken;
        error = r.error();
        return Shortcut::Failed;
      }
      host_out = parsed_host;
    }

    if (port != 0 && detail::default_port(kind) == port) port = 0;
    std::string& h = url.href_;
    h.reserve(in.size() - host.size() + host_out.size() + 1);
    h.append(scheme);
    h.append(in.substr(scheme.size(), host_start - scheme.size()));
    url.scheme_end_ = static_cast<std::uint32_t>(scheme.size());
    url.username_start_ = url.username_end_ = url.password_start_ = url.password_end_ =
        url.host_start_ = static_cast<std::uint32_t>(host_start);
    h.append(host_out);
    if (plain_host && (host_bytes & (kUpperHostByte & ~kSimpleHostByte))) {
      for (std::size_t k = host_start; k < h.size(); ++k) h[k] = detail::to_ascii_lower(h[k]);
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
    } else if (!dot_segments) {
      h.append(in.substr(authority_end, path_end - authority_end));
    } else {
      append_path_without_dot_segments(in.substr(authority_end + 1, path_end - authority_end - 1),
                                       h);
    }
    url.pathname_end_ = url.search_end_ = static_cast<std::uint32_t>(h.size());
    url.has_query_ = query_end > path_end;
    h.append(in.substr(path_end));
    if (url.has_query_) {
      url.search_end_ = url.pathname_end_ + static_cast<std::uint32_t>(query_end - path_end);
    }
    url.has_fragment_ = query_end < in.size();
    return Shortcut::Taken;
  }

  // The path state (https://url.spec.whatwg.org/#path-state) for the segments of a
  // special URL's path that is not "file", whose bytes need no encoding and hold no "%":
  // so the dot segments are just "." and "..", shortening the path removes its last
  // segment, and each segment is copied as it is. href ends in the host or port here.
  static void append_path_without_dot_segments(std::string_view segments, std::string& href) {
    const std::size_t path_start = href.size();
    for (std::size_t start = 0;;) {
      const auto slash = segments.find('/', start);
      const bool last = slash == std::string_view::npos;
      const std::string_view segment = segments.substr(start, last ? slash : slash - start);
      if (segment == "..") {
        // 2. If buffer is a double-dot URL path segment, then: shorten url's path; if
        //    neither c is U+002F (/), nor url is special and c is U+005C (\), append the
        //    empty string to url's path.
        const auto cut = std::string_view(href).rfind('/');
        if (cut != std::string_view::npos && cut >= path_start) href.resize(cut);
        if (last) href.push_back('/');
      } else if (segment == ".") {
        // 3. Otherwise, if buffer is a single-dot URL path segment and if neither c is
        //    U+002F (/), nor url is special and c is U+005C (\), append the empty string
        //    to url's path.
        if (last) href.push_back('/');
      } else {
        // 4. Otherwise, append buffer to url's path.
        href.push_back('/');
        href.append(segment);
      }
      if (last) return;
      start = slash + 1;
    }
  }

  // The host state's view of a byte after the plain part of a host.
  enum HostScan : unsigned char {
    kInHost,
    kNonAsciiInHost,
    kControlInHost,
    kOpensBracket,
    kClosesBracket,
    kColon,
    kEndsHost,
    kNotShortcut
  };
  static constexpr std::array<unsigned char, 256> kHostScan = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c <= 0x20; ++c) table[c] = kControlInHost;
    for (int c = 0x80; c < 256; ++c) table[c] = kNonAsciiInHost;
    table['['] = kOpensBracket;
    table[']'] = kClosesBracket;
    table[':'] = kColon;
    table['/'] = table['?'] = table['#'] = kEndsHost;
    table['@'] = table['\\'] = kNotShortcut;
    return table;
  }();

  // Index of the first byte of in from i on whose entry in table is 0, or in.size().
  template <class Table>
  static std::size_t skip(std::string_view in, std::size_t i, const Table& table) {
    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    for (; i + 4 <= in.size(); i += 4) {
      if (!(table[s[i]] & table[s[i + 1]] & table[s[i + 2]] & table[s[i + 3]])) break;
    }
    while (i < in.size() && table[s[i]]) ++i;
    return i;
  }
  static constexpr auto kSimplePathBytes = allowed(detail::kPathSet, "%\\.");
  static constexpr auto kSimpleQueryBytes = allowed(detail::kSpecialQuerySet, "");
  static constexpr auto kSimpleFragmentBytes = allowed(detail::kFragmentSet, "");

  // The bytes a simple host may hold (non-zero), with upper-case letters told apart.
  static constexpr unsigned char kSimpleHostByte = 1, kUpperHostByte = 3;
  static constexpr std::array<unsigned char, 256> kSimpleHostBytes = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) {
      if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_') {
        table[c] = kSimpleHostByte;
      } else if (c >= 'A' && c <= 'Z') {
        table[c] = kUpperHostByte;
      }
    }
    return table;
  }();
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
    Url url;
    ParseError error;
    switch (UrlBuilder::try_simple(input, url, error)) {
      case UrlBuilder::Shortcut::Taken:
        return url;
      case UrlBuilder::Shortcut::Failed:
        return std::unexpected(error);
      case UrlBuilder::Shortcut::NotTaken:
        break;
    }
  }
  return detail::parse_without_shortcut(input, base);
}

std::expected<Url, ParseError> detail::parse_without_shortcut(std::string_view input,
                                                              const Url* base) {
  // Scratch records keep their capacity from one parse to the next on this thread.
  detail::Record& record = detail::thread_scratch<detail::Record, detail::Scratch::Record>();
  detail::Record& base_record =
      detail::thread_scratch<detail::Record, detail::Scratch::BaseRecord>();
  const detail::Record* base_ptr = nullptr;
  if (base) {
    UrlBuilder::to_record(*base, base_record);
    base_ptr = &base_record;
  }
  if (auto r = detail::run_basic_url_parser(input, base_ptr, record, std::nullopt); !r) {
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
  detail::Record working = detail::from_public(url);
  std::optional<detail::Record> base_record;
  if (base) base_record = detail::from_public(*base);
  auto result = detail::run_basic_url_parser(input, base_record ? &*base_record : nullptr, working,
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
