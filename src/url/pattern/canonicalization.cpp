/*
 * Turns the text of one pattern component into the form a parsed URL would hold, or fails with
 * InvalidComponent. Most functions share one path: an empty value returns at once, a fresh dummy
 * URL is prepared, basic_url_parse runs on it from the state of the wanted component, and the
 * changed field is read back. Username and password are only percent-encoded, and an IPv6 hostname
 * is checked character by character. No state is kept between calls.
 */
#include "url/pattern/canonicalization.h"

#include <algorithm>

#include "url/ascii.h"
#include "url/percent_encode.h"
#include "url/url.h"

namespace url::pattern {

using detail::is_ascii_digit;
using detail::to_ascii_lower;

namespace {

// https://urlpattern.spec.whatwg.org/#create-a-dummy-url
UrlRecord create_a_dummy_url() {
  // NOTE: The result of parsing "https://dummy.invalid/", written out.
  UrlRecord url;
  url.scheme = "https";
  url.host = "dummy.invalid";
  url.path.push_back('/');
  return url;
}

// UTF-8 percent-encodes with https://url.spec.whatwg.org/#userinfo-percent-encode-set, as
// "set the username" and "set the password" do; our URL parser has no setters.
std::string percent_encode_userinfo(std::string_view value) {
  std::string out;
  detail::utf8_percent_encode(value, detail::kUserinfoSet, out);
  return out;
}

}  // namespace

// https://urlpattern.spec.whatwg.org/#canonicalize-a-protocol
Result<std::string> canonicalize_a_protocol(std::string_view value) {
  if (value.empty()) return std::string();
  // A scheme is checked by parsing a whole URL around it, of which only the scheme is read back.
  // Under the URL Standard "HTTP" comes back as "http", while "1a" makes the parse fail.
  auto parse_result = parse(std::string(value) + "://dummy.invalid/");
  if (!parse_result) return Unexpected(PatternError::InvalidComponent);
  return std::string(parse_result->scheme());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-username
Result<std::string> canonicalize_a_username(std::string_view value) {
  if (value.empty()) return std::string();
  return percent_encode_userinfo(value);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-password
Result<std::string> canonicalize_a_password(std::string_view value) {
  if (value.empty()) return std::string();
  return percent_encode_userinfo(value);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hostname
Result<std::string> canonicalize_a_hostname(std::string_view value) {
  if (value.empty()) return std::string();
  UrlRecord dummy_url = create_a_dummy_url();
  if (!basic_url_parse(value, nullptr, dummy_url, State::Hostname))
    return Unexpected(PatternError::InvalidComponent);
  return dummy_url.host.value_or("");
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-ipv6-hostname
Result<std::string> canonicalize_an_ipv6_hostname(std::string_view value) {
  std::string result;
  // Checks characters, not the address, since a piece of a pattern such as "[::" need not be a
  // complete one. "[2001:DB8::1]" becomes "[2001:db8::1]", while a "." or "%" fails; an empty
  // value gives an empty string.
  for (char c : value) {
    if (!detail::is_ascii_hex_digit(c) && c != '[' && c != ']' && c != ':')
      return Unexpected(PatternError::InvalidComponent);
    result += to_ascii_lower(c);
  }
  return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-port
Result<std::string> canonicalize_a_port(std::string_view port_value,
                                        std::optional<std::string_view> protocol_value) {
  if (port_value.empty()) return std::string();
  UrlRecord dummy_url = create_a_dummy_url();
  // The scheme decides which port counts as the default and is dropped: "80" with protocol "http"
  // yields an empty string, "8080" yields "8080".
  if (protocol_value) dummy_url.scheme = *protocol_value;
  if (!basic_url_parse(port_value, nullptr, dummy_url, State::Port))
    return Unexpected(PatternError::InvalidComponent);
  // NOTE: Without a protocol the dummy URL's "https" would turn a piece "443" of a port
  // pattern into nothing, so that "443*" compiled to "*" and matched every port. Such a
  // piece keeps its number, as the web-platform tests expect.
  if (!dummy_url.port && !protocol_value && is_ascii_digit(port_value[0])) return "443";
  return dummy_url.port ? std::to_string(*dummy_url.port) : std::string();
}

Result<std::string> canonicalize_a_port_callback(std::string_view port_value) {
  return canonicalize_a_port(port_value, std::nullopt);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-pathname
Result<std::string> canonicalize_a_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  bool leading_slash = value[0] == '/';
  // Without a leading slash the value gets "/-" in front, so that its start can't be taken for a
  // dot segment: "." is parsed as "/-." and stays ".", where "/." would collapse to "/".
  std::string modified_value = leading_slash ? "" : "/-";
  modified_value += value;
  UrlRecord dummy_url = create_a_dummy_url();
  dummy_url.path.clear();
  if (!basic_url_parse(modified_value, nullptr, dummy_url, State::PathStart))
    return Unexpected(PatternError::InvalidComponent);
  std::string result = dummy_url.path;
  // Takes off the two added characters. The min guards substr, which throws past the end: "a/.."
  // is parsed as "/-a/..", collapses to "/" of length 1, and gives an empty string.
  if (!leading_slash) result = result.substr(std::min<std::size_t>(2, result.size()));
  return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-opaque-pathname
Result<std::string> canonicalize_an_opaque_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  UrlRecord dummy_url = create_a_dummy_url();
  dummy_url.has_opaque_path = true;
  dummy_url.path.clear();
  if (!basic_url_parse(value, nullptr, dummy_url, State::OpaquePath))
    return Unexpected(PatternError::InvalidComponent);
  return dummy_url.path;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-search
Result<std::string> canonicalize_a_search(std::string_view value) {
  if (value.empty()) return std::string();
  UrlRecord dummy_url = create_a_dummy_url();
  // The parser appends to the query in this state, so it must hold a string, not null, beforehand.
  dummy_url.query = "";
  if (!basic_url_parse(value, nullptr, dummy_url, State::Query))
    return Unexpected(PatternError::InvalidComponent);
  return dummy_url.query.value_or("");
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hash
Result<std::string> canonicalize_a_hash(std::string_view value) {
  if (value.empty()) return std::string();
  UrlRecord dummy_url = create_a_dummy_url();
  dummy_url.fragment = "";
  if (!basic_url_parse(value, nullptr, dummy_url, State::Fragment))
    return Unexpected(PatternError::InvalidComponent);
  return dummy_url.fragment.value_or("");
}

}  // namespace url::pattern
