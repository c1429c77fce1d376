/*
 * Splits a pattern written as one string into the optional members of a UrlPatternInit. The loop
 * walks the token list: a test on the current token decides whether a component ends, change_state
 * then stores its text and opens the next one, and rewind rereads tokens when only later text
 * reveals what they were. Text is cut from the input by token index, so components keep their
 * pattern syntax; only the protocol is compiled early, because a special scheme changes how the
 * rest is split. After the loop a hostname without a port gets an empty port.
 */
#include "url/pattern/constructor_string_parser.h"

#include <optional>
#include <string>
#include <vector>

#include "url/pattern/canonicalization.h"
#include "url/pattern/component.h"
#include "url/pattern/tokenizer.h"

namespace url::pattern {

namespace {

// https://urlpattern.spec.whatwg.org/#constructor-string-parser-state
enum class ParserState {
  Init,
  Protocol,
  // Only looks ahead for "@" to tell a username from a hostname; it has no member in the result.
  Authority,
  Username,
  Password,
  Hostname,
  Port,
  Pathname,
  Search,
  Hash,
  Done
};

// https://urlpattern.spec.whatwg.org/#constructor-string-parser
struct ConstructorStringParser {
  std::string_view input;
  std::vector<Token> token_list;
  UrlPatternInit result;
  std::size_t component_start = 0;
  std::size_t token_index = 0;
  // Added to token_index at the end of a turn and set back to 1 at the start of the next;
  // change_state and rewind zero it because they have already placed token_index.
  std::size_t token_increment = 1;
  int group_depth = 0;
  int hostname_ipv6_bracket_depth = 0;
  bool protocol_matches_a_special_scheme_flag = false;
  ParserState state = ParserState::Init;

  std::optional<std::string>* field(ParserState s) {
    switch (s) {
      case ParserState::Protocol:
        return &result.protocol;
      case ParserState::Username:
        return &result.username;
      case ParserState::Password:
        return &result.password;
      case ParserState::Hostname:
        return &result.hostname;
      case ParserState::Port:
        return &result.port;
      case ParserState::Pathname:
        return &result.pathname;
      case ParserState::Search:
        return &result.search;
      case ParserState::Hash:
        return &result.hash;
      default:
        return nullptr;
    }
  }

  // https://urlpattern.spec.whatwg.org/#change-state
  void change_state(ParserState new_state, std::size_t skip) {
    using S = ParserState;
    // Init, Authority and Done are left out because field returns null for them. The text must be
    // cut before component_start moves below.
    if (state != S::Init && state != S::Authority && state != S::Done)
      *field(state) = make_a_component_string();
    if (state != S::Init && new_state != S::Done) {
      bool before_host = state == S::Protocol || state == S::Authority || state == S::Username ||
                         state == S::Password;
      bool before_path = before_host || state == S::Hostname || state == S::Port;
      if (before_host &&
          (new_state == S::Port || new_state == S::Pathname || new_state == S::Search ||
           new_state == S::Hash) &&
          !result.hostname)
        result.hostname = "";
      if (before_path && (new_state == S::Search || new_state == S::Hash) && !result.pathname)
        result.pathname = protocol_matches_a_special_scheme_flag ? "/" : "";
      if ((before_path || state == S::Pathname) && new_state == S::Hash && !result.search)
        result.search = "";
    }
    state = new_state;
    // skip counts the delimiter tokens that belong to neither component: 3 for "://", 1 for "?", 0
    // for the "/" that the pathname keeps.
    token_index += skip;
    component_start = token_index;
    token_increment = 0;
  }

  // https://urlpattern.spec.whatwg.org/#rewind
  void rewind() {
    token_index = component_start;
    token_increment = 0;
  }

  // https://urlpattern.spec.whatwg.org/#rewind-and-set-state
  void rewind_and_set_state(ParserState s) {
    rewind();
    state = s;
  }

  // https://urlpattern.spec.whatwg.org/#get-a-safe-token
  const Token& get_a_safe_token(std::size_t index) const {
    if (index < token_list.size()) return token_list[index];
    return token_list.back();
  }

  // https://urlpattern.spec.whatwg.org/#is-a-non-special-pattern-char
  bool is_a_non_special_pattern_char(std::size_t index, std::string_view value) const {
    const Token& token = get_a_safe_token(index);
    if (token.value != value) return false;
    // InvalidChar counts because the lenient tokenizer gives that type to the ":" of "://", where
    // no name follows. A ":" that starts a name, as in ":id", is part of a Name token and so is
    // not taken for a delimiter.
    return token.type == TokenType::Char || token.type == TokenType::EscapedChar ||
           token.type == TokenType::InvalidChar;
  }

  bool is_a_protocol_suffix() const { return is_a_non_special_pattern_char(token_index, ":"); }
  bool next_is_authority_slashes() const {
    return is_a_non_special_pattern_char(token_index + 1, "/") &&
           is_a_non_special_pattern_char(token_index + 2, "/");
  }
  bool is_an_identity_terminator() const { return is_a_non_special_pattern_char(token_index, "@"); }
  bool is_a_password_prefix() const { return is_a_non_special_pattern_char(token_index, ":"); }
  bool is_a_port_prefix() const { return is_a_non_special_pattern_char(token_index, ":"); }
  bool is_a_pathname_start() const { return is_a_non_special_pattern_char(token_index, "/"); }

  // https://urlpattern.spec.whatwg.org/#is-a-search-prefix
  bool is_a_search_prefix() const {
    if (is_a_non_special_pattern_char(token_index, "?")) return true;
    if (token_list[token_index].value != "?") return false;
    if (token_index == 0) return true;
    const Token& previous_token = get_a_safe_token(token_index - 1);
    // After a name, regexp, group or asterisk "?" is a modifier, as in ":id?"; after other tokens,
    // as in "/a?b", it starts the search.
    return !(previous_token.type == TokenType::Name || previous_token.type == TokenType::Regexp ||
             previous_token.type == TokenType::Close || previous_token.type == TokenType::Asterisk);
  }

  bool is_a_hash_prefix() const { return is_a_non_special_pattern_char(token_index, "#"); }
  bool is_a_group_open() const { return token_list[token_index].type == TokenType::Open; }
  bool is_a_group_close() const { return token_list[token_index].type == TokenType::Close; }
  bool is_an_ipv6_open() const { return is_a_non_special_pattern_char(token_index, "["); }
  bool is_an_ipv6_close() const { return is_a_non_special_pattern_char(token_index, "]"); }

  // https://urlpattern.spec.whatwg.org/#make-a-component-string
  std::string make_a_component_string() const {
    const Token& token = token_list[token_index];
    std::size_t component_start_input_index = get_a_safe_token(component_start).index;
    std::size_t end_index = token.index;
    return std::string(
        input.substr(component_start_input_index, end_index - component_start_input_index));
  }

  // https://urlpattern.spec.whatwg.org/#compute-protocol-matches-a-special-scheme-flag
  Result<void> compute_protocol_matches_a_special_scheme_flag() {
    std::string protocol_string = make_a_component_string();
    auto protocol_component =
        compile_a_component(protocol_string, canonicalize_a_protocol, kDefaultOptions);
    if (!protocol_component) return Unexpected(protocol_component.error());
    if (protocol_component_matches_a_special_scheme(*protocol_component))
      protocol_matches_a_special_scheme_flag = true;
    return {};
  }
};

}  // namespace

// https://urlpattern.spec.whatwg.org/#parse-a-constructor-string
Result<UrlPatternInit> parse_a_constructor_string(std::string_view input) {
  using S = ParserState;
  ConstructorStringParser parser;
  parser.input = input;
  auto tokens = tokenize(input, TokenizePolicy::Lenient);
  if (!tokens) return Unexpected(tokens.error());
  parser.token_list = std::move(*tokens);
  while (parser.token_index < parser.token_list.size()) {
    parser.token_increment = 1;
    if (parser.token_list[parser.token_index].type == TokenType::End) {
      // No protocol suffix was found, so the string is relative and judged by its first token:
      // "?q=1" gives search "q=1", "#x" gives hash "x", and anything else is a pathname.
      if (parser.state == S::Init) {
        parser.rewind();
        if (parser.is_a_hash_prefix())
          parser.change_state(S::Hash, 1);
        else if (parser.is_a_search_prefix())
          parser.change_state(S::Search, 1);
        else
          parser.change_state(S::Pathname, 0);
        parser.token_index += parser.token_increment;
        continue;
      }
      if (parser.state == S::Authority) {
        parser.rewind_and_set_state(S::Hostname);
        parser.token_index += parser.token_increment;
        continue;
      }
      parser.change_state(S::Done, 0);
      break;
    }
    // Tokens inside braces are passed over, so a ":" or "/" there ends no component. The brace
    // that closes the outermost group goes on to the switch, where no test accepts it.
    if (parser.is_a_group_open()) {
      ++parser.group_depth;
      parser.token_index += parser.token_increment;
      continue;
    }
    if (parser.group_depth > 0) {
      if (parser.is_a_group_close()) {
        --parser.group_depth;
      } else {
        parser.token_index += parser.token_increment;
        continue;
      }
    }
    switch (parser.state) {
      case S::Init:
        // The first ":" found shows that there is a protocol; the rewind lets Protocol walk to the
        // same token again from the start of the string.
        if (parser.is_a_protocol_suffix()) parser.rewind_and_set_state(S::Protocol);
        break;
      case S::Protocol:
        if (parser.is_a_protocol_suffix()) {
          // Must come before change_state, which moves component_start and so the text compiled
          // here; the flag also helps pick the next state.
          if (auto r = parser.compute_protocol_matches_a_special_scheme_flag(); !r)
            return Unexpected(r.error());
          S next_state = S::Pathname;
          std::size_t skip = 1;
          if (parser.next_is_authority_slashes()) {
            next_state = S::Authority;
            skip = 3;
          } else if (parser.protocol_matches_a_special_scheme_flag) {
            next_state = S::Authority;
          }
          parser.change_state(next_state, skip);
        }
        break;
      case S::Authority:
        if (parser.is_an_identity_terminator())
          parser.rewind_and_set_state(S::Username);
        else if (parser.is_a_pathname_start() || parser.is_a_search_prefix() ||
                 parser.is_a_hash_prefix())
          parser.rewind_and_set_state(S::Hostname);
        break;
      case S::Username:
        if (parser.is_a_password_prefix())
          parser.change_state(S::Password, 1);
        else if (parser.is_an_identity_terminator())
          parser.change_state(S::Hostname, 1);
        break;
      case S::Password:
        if (parser.is_an_identity_terminator()) parser.change_state(S::Hostname, 1);
        break;
      case S::Hostname:
        // Colons within brackets belong to the address: in "[::1]:8080" the depth is back at 0
        // when the last ":" opens the port.
        if (parser.is_an_ipv6_open())
          ++parser.hostname_ipv6_bracket_depth;
        else if (parser.is_an_ipv6_close())
          --parser.hostname_ipv6_bracket_depth;
        else if (parser.is_a_port_prefix() && parser.hostname_ipv6_bracket_depth == 0)
          parser.change_state(S::Port, 1);
        else if (parser.is_a_pathname_start())
          parser.change_state(S::Pathname, 0);
        else if (parser.is_a_search_prefix())
          parser.change_state(S::Search, 1);
        else if (parser.is_a_hash_prefix())
          parser.change_state(S::Hash, 1);
        break;
      case S::Port:
        if (parser.is_a_pathname_start())
          parser.change_state(S::Pathname, 0);
        else if (parser.is_a_search_prefix())
          parser.change_state(S::Search, 1);
        else if (parser.is_a_hash_prefix())
          parser.change_state(S::Hash, 1);
        break;
      case S::Pathname:
        if (parser.is_a_search_prefix())
          parser.change_state(S::Search, 1);
        else if (parser.is_a_hash_prefix())
          parser.change_state(S::Hash, 1);
        break;
      case S::Search:
        if (parser.is_a_hash_prefix()) parser.change_state(S::Hash, 1);
        break;
      case S::Hash:
      case S::Done:
        break;
    }
    parser.token_index += parser.token_increment;
  }
  if (parser.result.hostname && !parser.result.port) parser.result.port = "";
  return std::move(parser.result);
}

}  // namespace url::pattern
