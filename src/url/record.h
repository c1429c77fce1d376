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
  bool is_special() const { return is_special_scheme(scheme); }
  // https://url.spec.whatwg.org/#include-credentials
  bool includes_credentials() const { return !username.empty() || !password.empty(); }
};

Record from_public(const UrlRecord& r);
UrlRecord to_public(const Record& r);

// https://url.spec.whatwg.org/#concept-basic-url-parser
// Input must already be a scalar value string in UTF-8 (see url/unicode.h).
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
