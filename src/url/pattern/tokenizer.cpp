/*
 * Splits a pattern string into tokens in one left-to-right scan and closes the list with an End
 * token. The main loop decodes the code point at the current index and picks a case by it; the
 * helpers append a token and move the index to where the next one starts. Look-ahead for names and
 * groups moves only next_index, so a case can give up and still know where it began. A malformed
 * spot ends the scan with an error under the strict policy, and otherwise becomes an InvalidChar
 * token. Positions are byte offsets into UTF-8.
 */
#include "url/pattern/tokenizer.h"

#include "unicode/codec.h"
#include "unicode/properties.h"

namespace url::pattern {

// https://urlpattern.spec.whatwg.org/#is-a-valid-name-code-point
bool is_valid_name_code_point(char32_t code_point, bool first) {
  // ECMAScript's IdentifierStart and IdentifierPart.
  if (code_point == '$') return true;
  if (first) return code_point == '_' || unicode::is_id_start(code_point);
  // The zero-width non-joiner and joiner may continue a name but not start one.
  return code_point == 0x200C || code_point == 0x200D || unicode::is_id_continue(code_point);
}

namespace {

// https://urlpattern.spec.whatwg.org/#tokenizer
struct Tokenizer {
  std::string_view input;
  TokenizePolicy policy;
  std::vector<Token> token_list;
  // Start of the token being read. It moves only when a token is added, while next_index marks the
  // byte after the last code point decoded.
  std::size_t index = 0;
  std::size_t next_index = 0;
  char32_t code_point = 0;

  // https://urlpattern.spec.whatwg.org/#get-the-next-code-point
  void get_the_next_code_point() {
    unicode::DecodedCodePoint d = unicode::decode_utf8(input, next_index);
    code_point = d.code_point;
    // The main loop relies on this moving forward: a length of zero would leave a Char token's end
    // at its own start and the scan at the same index.
    next_index += d.length;
  }

  // https://urlpattern.spec.whatwg.org/#seek-and-get-the-next-code-point
  void seek_and_get_the_next_code_point(std::size_t i) {
    next_index = i;
    get_the_next_code_point();
  }

  // https://urlpattern.spec.whatwg.org/#add-a-token
  void add_a_token(TokenType type, std::size_t next_position, std::size_t value_position,
                   std::size_t value_length) {
    // The recorded position is index, taken before it moves, and can differ from where the value
    // starts: ":id" at offset 1 has position 1 and a value from offset 2.
    token_list.push_back({type, index, input.substr(value_position, value_length)});
    index = next_position;
  }

  // https://urlpattern.spec.whatwg.org/#add-a-token-with-default-length
  void add_a_token_with_default_length(TokenType type, std::size_t next_position,
                                       std::size_t value_position) {
    add_a_token(type, next_position, value_position, next_position - value_position);
  }

  // https://urlpattern.spec.whatwg.org/#add-a-token-with-default-position-and-length
  void add_a_token_with_default_position_and_length(TokenType type) {
    add_a_token_with_default_length(type, next_index, index);
  }

  // https://urlpattern.spec.whatwg.org/#process-a-tokenizing-error
  // false stands for the TypeError of the strict policy.
  [[nodiscard]] bool process_a_tokenizing_error(std::size_t next_position,
                                                std::size_t value_position) {
    if (policy == TokenizePolicy::Strict) return false;
    // Scanning resumes at next_position, so after a bad "(" or ":" the characters behind it are
    // tokenized again as ordinary input.
    add_a_token_with_default_length(TokenType::InvalidChar, next_position, value_position);
    return true;
  }
};

}  // namespace

// https://urlpattern.spec.whatwg.org/#tokenize
Result<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy) {
  Tokenizer tokenizer{input, policy, {}};
  const std::size_t length = input.size();
  auto error = Unexpected(PatternError::InvalidPatternSyntax);
  while (tokenizer.index < length) {
    tokenizer.seek_and_get_the_next_code_point(tokenizer.index);
    char32_t cp = tokenizer.code_point;
    if (cp == '*') {
      tokenizer.add_a_token_with_default_position_and_length(TokenType::Asterisk);
      continue;
    }
    if (cp == '+' || cp == '?') {
      tokenizer.add_a_token_with_default_position_and_length(TokenType::OtherModifier);
      continue;
    }
    if (cp == '\\') {
      // A backslash at the very end has nothing to escape. The subtraction cannot wrap, since the
      // loop runs only for non-empty input.
      if (tokenizer.index == length - 1) {
        if (!tokenizer.process_a_tokenizing_error(tokenizer.next_index, tokenizer.index))
          return error;
        continue;
      }
      std::size_t escaped_index = tokenizer.next_index;
      tokenizer.get_the_next_code_point();
      tokenizer.add_a_token_with_default_length(TokenType::EscapedChar, tokenizer.next_index,
                                                escaped_index);
      continue;
    }
    if (cp == '{') {
      tokenizer.add_a_token_with_default_position_and_length(TokenType::Open);
      continue;
    }
    if (cp == '}') {
      tokenizer.add_a_token_with_default_position_and_length(TokenType::Close);
      continue;
    }
    if (cp == ':') {
      std::size_t name_position = tokenizer.next_index;
      std::size_t name_start = name_position;
      while (name_position < length) {
        tokenizer.seek_and_get_the_next_code_point(name_position);
        bool first_code_point = name_position == name_start;
        if (!is_valid_name_code_point(tokenizer.code_point, first_code_point)) break;
        // Moves only past accepted code points: for ":id/" the slash has been decoded, but
        // name_position stays on it, so it becomes a token of its own.
        name_position = tokenizer.next_index;
      }
      if (name_position <= name_start) {
        if (!tokenizer.process_a_tokenizing_error(name_start, tokenizer.index)) return error;
        continue;
      }
      tokenizer.add_a_token_with_default_length(TokenType::Name, name_position, name_start);
      continue;
    }
    if (cp == '(') {
      int depth = 1;
      std::size_t regexp_position = tokenizer.next_index;
      std::size_t regexp_start = regexp_position;
      bool failed = false;
      while (regexp_position < length) {
        tokenizer.seek_and_get_the_next_code_point(regexp_position);
        // A group must be ASCII throughout and must not open with "?", so "(?:a)" is refused at
        // the top level.
        if (tokenizer.code_point >= 0x80 ||
            (regexp_position == regexp_start && tokenizer.code_point == '?')) {
          failed = true;
          break;
        }
        if (tokenizer.code_point == '\\') {
          if (regexp_position == length - 1) {
            failed = true;
            break;
          }
          // Takes the escaped character together with its backslash, so "\(" and "\)" leave the
          // depth alone.
          tokenizer.get_the_next_code_point();
          if (tokenizer.code_point >= 0x80) {
            failed = true;
            break;
          }
          regexp_position = tokenizer.next_index;
          continue;
        }
        if (tokenizer.code_point == ')') {
          --depth;
          if (depth == 0) {
            regexp_position = tokenizer.next_index;
            break;
          }
        } else if (tokenizer.code_point == '(') {
          ++depth;
          if (regexp_position == length - 1) {
            failed = true;
            break;
          }
          std::size_t temporary_position = tokenizer.next_index;
          tokenizer.get_the_next_code_point();
          // An inner "(" must be followed by "?", so "(a(b))" fails while "(a(?:b))" passes.
          if (tokenizer.code_point != '?') {
            failed = true;
            break;
          }
          // Undoes the peek, so the "?" is read again by the next round as part of the expression.
          tokenizer.next_index = temporary_position;
        }
        regexp_position = tokenizer.next_index;
      }
      if (failed) {
        if (!tokenizer.process_a_tokenizing_error(regexp_start, tokenizer.index)) return error;
        continue;
      }
      // The input ran out before the outer parenthesis closed, as in "(ab".
      if (depth != 0) {
        if (!tokenizer.process_a_tokenizing_error(regexp_start, tokenizer.index)) return error;
        continue;
      }
      // regexp_position is already past the closing parenthesis, hence the extra one: "(a(?:b))"
      // gives 8 - 1 - 1 = 6, the length of "a(?:b)", and "()" gives 0.
      std::size_t regexp_length = regexp_position - regexp_start - 1;
      if (regexp_length == 0) {
        if (!tokenizer.process_a_tokenizing_error(regexp_start, tokenizer.index)) return error;
        continue;
      }
      tokenizer.add_a_token(TokenType::Regexp, regexp_position, regexp_start, regexp_length);
      continue;
    }
    tokenizer.add_a_token_with_default_position_and_length(TokenType::Char);
  }
  // Added even for empty input, so a successful result has at least one token.
  tokenizer.add_a_token_with_default_length(TokenType::End, tokenizer.index, tokenizer.index);
  // The list is a member, not a local variable, so without std::move it would be copied into the
  // result.
  return std::move(tokenizer.token_list);
}

}  // namespace url::pattern
