/*
 * Builds the eight URL components of a UrlPatternInit from what the caller gave and from an
 * optional base URL. The base URL is parsed first and fills in components that the caller left
 * out; given components then overwrite the result, each passing through its own processing
 * function. InitType decides the treatment: pattern text keeps its syntax and base URL text is
 * escaped to fit in with it, while URL text is canonicalised. Protocol has to be settled before
 * port and pathname, because both are processed against it. The first component that fails ends
 * the run with its error.
 */
#include "url/pattern/init.h"

#include <optional>
#include <string>
#include <string_view>

#include "unicode/codec.h"
#include "url/pattern/canonicalization.h"
#include "url/pattern/pattern_parser.h"
#include "url/url.h"

namespace url::pattern {

namespace {

// https://urlpattern.spec.whatwg.org/#process-a-base-url-string
std::string process_a_base_url_string(std::string_view input, InitType type) {
  // Base URL text is literal, so for a pattern its syntax characters are escaped: "/a+b" becomes
  // "/a\+b" and the plus is not read as a modifier.
  if (type != InitType::Pattern) return std::string(input);
  return escape_a_pattern_string(input);
}

// https://urlpattern.spec.whatwg.org/#is-an-absolute-pathname
bool is_an_absolute_pathname(std::string_view input, InitType type) {
  // An empty pathname counts as relative, so with base path "/a/b" it resolves to "/a/".
  if (input.empty()) return false;
  if (input[0] == '/') return true;
  // In a URL, backslash and brace are ordinary text, so the two pattern spellings below do not
  // apply.
  if (type == InitType::Url) return false;
  if (input.size() < 2) return false;
  // Pattern syntax can hide the leading slash behind an escape, "\/", or at the start of a group,
  // "{/".
  if (input[0] == '\\' && input[1] == '/') return true;
  if (input[0] == '{' && input[1] == '/') return true;
  return false;
}

// https://urlpattern.spec.whatwg.org/#process-protocol-for-init
Result<std::string> process_protocol_for_init(std::string_view value, InitType type) {
  std::string_view stripped_value = value;
  // Drops one trailing colon, so "https:" and "https" give the same result; an empty value is left
  // alone.
  if (!stripped_value.empty() && stripped_value.back() == ':') stripped_value.remove_suffix(1);
  // Pattern text may still hold groups and wildcards, so it is returned as it is;
  // UrlPattern::create passes the canonicalising callback on to compilation.
  if (type == InitType::Pattern) return std::string(stripped_value);
  return canonicalize_a_protocol(stripped_value);
}

// https://urlpattern.spec.whatwg.org/#process-username-for-init and the password's
Result<std::string> process_userinfo_for_init(std::string_view value, InitType type) {
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize_a_username(value);
}

// https://urlpattern.spec.whatwg.org/#process-hostname-for-init
Result<std::string> process_hostname_for_init(std::string_view value, InitType type) {
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize_a_hostname(value);
}

// https://urlpattern.spec.whatwg.org/#process-port-for-init
Result<std::string> process_port_for_init(std::string_view port_value,
                                          std::string_view protocol_value, InitType type) {
  // The protocol matters only for a URL. A pattern's port stays as written here, and create()
  // blanks a default port itself.
  if (type == InitType::Pattern) return std::string(port_value);
  return canonicalize_a_port(port_value, protocol_value);
}

// https://urlpattern.spec.whatwg.org/#process-pathname-for-init
Result<std::string> process_pathname_for_init(std::string_view pathname_value,
                                              std::string_view protocol_value, InitType type) {
  if (type == InitType::Pattern) return std::string(pathname_value);
  // An unknown protocol, passed as the empty string, is treated like a special scheme, so the path
  // is canonicalised as an ordinary one rather than an opaque one.
  if (is_special_scheme(protocol_value) || protocol_value.empty())
    return canonicalize_a_pathname(pathname_value);
  return canonicalize_an_opaque_pathname(pathname_value);
}

// https://urlpattern.spec.whatwg.org/#process-search-for-init
Result<std::string> process_search_for_init(std::string_view value, InitType type) {
  std::string_view stripped_value = value;
  if (!stripped_value.empty() && stripped_value[0] == '?') stripped_value.remove_prefix(1);
  if (type == InitType::Pattern) return std::string(stripped_value);
  return canonicalize_a_search(stripped_value);
}

// https://urlpattern.spec.whatwg.org/#process-hash-for-init
Result<std::string> process_hash_for_init(std::string_view value, InitType type) {
  std::string_view stripped_value = value;
  if (!stripped_value.empty() && stripped_value[0] == '#') stripped_value.remove_prefix(1);
  if (type == InitType::Pattern) return std::string(stripped_value);
  return canonicalize_a_hash(stripped_value);
}

}  // namespace

// https://urlpattern.spec.whatwg.org/#process-a-urlpatterninit
// The component arguments of the standard are all null or all the empty string; `empty`
// says which.
Result<UrlPatternInit> process_a_urlpatterninit(const UrlPatternInit& init, InitType type,
                                                bool empty) {
  UrlPatternInit result;
  // Without this the members start as nullopt, which create() later turns into "*". With it all
  // eight hold a string, and exec() relies on that when it dereferences them.
  if (empty) {
    result.protocol = result.username = result.password = result.hostname = result.port =
        result.pathname = result.search = result.hash = "";
  }
  std::optional<Url> base_url;
  if (init.base_url) {
    auto parsed = parse(*init.base_url);
    if (!parsed) return Unexpected(PatternError::InvalidBaseUrl);
    // Kept outside this block because a relative pathname is resolved against it further down.
    base_url = std::move(*parsed);
    const Url& base = *base_url;
    // Cuts the leading '?' or '#' from the base URL's search and hash; an empty string has nothing
    // to cut.
    auto strip = [](std::string_view s) { return s.empty() ? s : s.substr(1); };
    if (!init.protocol) result.protocol = process_a_base_url_string(base.scheme(), type);
    // Credentials are inherited for URLs only. In a pattern they stay unset, so create() makes
    // them "*" and a base URL's username does not narrow the match.
    if (type != InitType::Pattern && !init.protocol && !init.hostname && !init.port &&
        !init.username)
      result.username = process_a_base_url_string(base.username(), type);
    if (type != InitType::Pattern && !init.protocol && !init.hostname && !init.port &&
        !init.username && !init.password)
      result.password = process_a_base_url_string(base.password(), type);
    // A given port does not block the hostname: port "81" alone still takes the base's host.
    if (!init.protocol && !init.hostname)
      result.hostname = process_a_base_url_string(base.hostname(), type);
    // A URL's port is empty or made of digits, so there is no pattern syntax to escape.
    if (!init.protocol && !init.hostname && !init.port) result.port = std::string(base.port());
    if (!init.protocol && !init.hostname && !init.port && !init.pathname)
      result.pathname = process_a_base_url_string(base.pathname(), type);
    if (!init.protocol && !init.hostname && !init.port && !init.pathname && !init.search)
      result.search = process_a_base_url_string(strip(base.search()), type);
    if (!init.protocol && !init.hostname && !init.port && !init.pathname && !init.search &&
        !init.hash)
      result.hash = process_a_base_url_string(strip(base.hash()), type);
  }
  // Stores a successful value or hands back its error, leaving the target untouched on failure.
  auto assign = [](std::optional<std::string>& to, Result<std::string> value) -> Result<void> {
    if (!value) return Unexpected(value.error());
    to = std::move(*value);
    return {};
  };
  if (init.protocol)
    if (auto r = assign(result.protocol, process_protocol_for_init(*init.protocol, type)); !r)
      return Unexpected(r.error());
  if (init.username)
    if (auto r = assign(result.username, process_userinfo_for_init(*init.username, type)); !r)
      return Unexpected(r.error());
  if (init.password)
    if (auto r = assign(result.password, process_userinfo_for_init(*init.password, type)); !r)
      return Unexpected(r.error());
  if (init.hostname)
    if (auto r = assign(result.hostname, process_hostname_for_init(*init.hostname, type)); !r)
      return Unexpected(r.error());
  // Read after the protocol is processed, so port and pathname see its final form, whether given
  // or inherited; an unset protocol becomes the empty string.
  std::string result_protocol_string = result.protocol.value_or("");
  if (init.port)
    if (auto r =
            assign(result.port, process_port_for_init(*init.port, result_protocol_string, type));
        !r)
      return Unexpected(r.error());
  if (init.pathname) {
    result.pathname = *init.pathname;
    // A relative pathname is joined to the base's directory. An opaque path has no directories, so
    // it is skipped.
    if (base_url && !base_url->has_opaque_path() &&
        !is_an_absolute_pathname(*result.pathname, type)) {
      // Escaping puts no backslash before a slash, so the last slash still ends the directory. For
      // a pattern, base "/a+b/c" with "d" gives "/a\+b/d".
      std::string base_url_path = process_a_base_url_string(base_url->pathname(), type);
      std::size_t slash_index = base_url_path.rfind('/');
      if (slash_index != std::string::npos) {
        std::string new_pathname = base_url_path.substr(0, slash_index + 1);
        new_pathname += *result.pathname;
        result.pathname = std::move(new_pathname);
      }
    }
    // Processes the joined path rather than the caller's fragment, so a URL's path is
    // canonicalised as a whole.
    if (auto r = assign(result.pathname,
                        process_pathname_for_init(*result.pathname, result_protocol_string, type));
        !r)
      return Unexpected(r.error());
  }
  if (init.search)
    if (auto r = assign(result.search, process_search_for_init(*init.search, type)); !r)
      return Unexpected(r.error());
  if (init.hash)
    if (auto r = assign(result.hash, process_hash_for_init(*init.hash, type)); !r)
      return Unexpected(r.error());
  // The base URL has been used up by now and is not copied, so result.base_url stays nullopt.
  return result;
}

UrlPatternInit to_scalar_value_strings(UrlPatternInit init) {
  // Works through pointers to the members of the by-value copy, so the caller's dictionary is
  // unchanged and absent members stay absent.
  for (auto* f : {&init.protocol, &init.username, &init.password, &init.hostname, &init.port,
                  &init.pathname, &init.search, &init.hash, &init.base_url})
    if (*f) *f = unicode::to_scalar_value_string(**f);
  return init;
}

}  // namespace url::pattern
