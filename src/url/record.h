// Internal working form of a URL record for the parser and the serializer. Unlike the
// public UrlRecord, "null" is a flag beside the string, so a scratch record reused across
// parses keeps the capacity of every component and parsing allocates nothing per component.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "url/url.h"

namespace url::detail {

// The special schemes (https://url.spec.whatwg.org/#special-scheme) by their place in
// kSpecialSchemes, so that the parser compares a scheme once.
enum class SchemeKind : std::uint8_t { NotSpecial, Ftp, File, Http, Https, Ws, Wss };
static_assert(kSpecialSchemes[0].name == "ftp" && kSpecialSchemes[1].name == "file" &&
              kSpecialSchemes[2].name == "http" && kSpecialSchemes[3].name == "https" &&
              kSpecialSchemes[4].name == "ws" && kSpecialSchemes[5].name == "wss");
// Unrolled, so that each comparison is one against a constant as in a written-out chain:
// the parser's shortcut asks for every URL, and a loop over the table costs it about a
// tenth of its speed.
constexpr SchemeKind scheme_kind(std::string_view scheme) {
#pragma GCC unroll 8
  for (std::size_t i = 0; i < kSpecialSchemes.size(); ++i)
    if (kSpecialSchemes[i].name == scheme) return static_cast<SchemeKind>(i + 1);
  return SchemeKind::NotSpecial;
}
// https://url.spec.whatwg.org/#default-port
constexpr std::optional<std::uint16_t> default_port(SchemeKind kind) {
  if (kind == SchemeKind::NotSpecial) return std::nullopt;
  return kSpecialSchemes[static_cast<std::size_t>(kind) - 1].default_port;
}

struct Record {
  std::string scheme;
  std::string username;
  std::string password;
  std::string host;
  bool has_host = false;
  std::optional<std::uint16_t> port;
  bool has_opaque_path = false;
  // Same layout as UrlRecord::path: each segment preceded by "/".
  std::string path;
  std::string query;
  bool has_query = false;
  std::string fragment;
  bool has_fragment = false;

  void clear();
  void set_host(std::string_view h) {
    host.assign(h);
    has_host = true;
  }
  bool is_special() const { return scheme_kind(scheme) != SchemeKind::NotSpecial; }
  // https://url.spec.whatwg.org/#include-credentials
  bool includes_credentials() const { return !username.empty() || !password.empty(); }
};

Record from_public(const UrlRecord& r);
UrlRecord to_public(const Record& r);

// https://url.spec.whatwg.org/#concept-basic-url-parser
// Input is UTF-8; ill-formed sequences become U+FFFD first, as
// to_scalar_value_string (unicode/codec.h) does.
std::expected<OverrideResult, ParseError> run_basic_url_parser(std::string_view input,
                                                               const Record* base, Record& url,
                                                               std::optional<State> state_override);

// https://url.spec.whatwg.org/#concept-host-parser; appends the serialized host to out.
std::expected<void, ParseError> host_parse(std::string_view input, bool is_opaque,
                                           std::string& out);

// parse() without its shortcut for simple absolute URLs; the fuzz target compares both.
std::expected<Url, ParseError> parse_without_shortcut(std::string_view input, const Url* base);

// https://url.spec.whatwg.org/#concept-url-serializer, appending to out.
void serialize_into(const Record& url, bool exclude_fragment, std::string& out);

}  // namespace url::detail
