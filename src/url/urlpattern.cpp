// https://urlpattern.spec.whatwg.org/
// One function per algorithm of the standard, named as it names them. Positions are byte
// offsets into UTF-8 text; they always fall on code point boundaries, so substrings by
// position are the standard's code point substrings.
#include "url/urlpattern.h"

#include <unicode/uchar.h>

#include <array>
#include <functional>

#include "url/ascii.h"
#include "url/percent_encode.h"
#include "url/unicode.h"
#include "url/urlpattern_regex.h"

namespace url {

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// kind added without its text. The return after it covers a value outside the enumerators.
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
  return "pattern error";
}

namespace {

// The error type is the same throughout, so a caller can forward a failure as
// Unexpected(r.error()) even when its own value type differs from that of the call that failed.
template <class T>
using Result = std::expected<T, PatternError>;
using Unexpected = std::unexpected<PatternError>;

using detail::is_ascii;
using detail::is_ascii_digit;
using detail::to_ascii_lower;

// --- Tokenizing -------------------------------------------------------------------------

// https://urlpattern.spec.whatwg.org/#token-type
enum class TokenType {
  Open,
  Close,
  Regexp,
  Name,
  Char,
  // The value leaves out the backslash: "\*" gives this type with the value "*". Code that looks
  // for syntax must therefore test the type and not just the value.
  EscapedChar,
  OtherModifier,
  Asterisk,
  // Zero-length token at the end of the input. It closes the list, and both parsers use it as
  // their sentinel.
  End,
  // Comes only from process_a_tokenizing_error under the lenient policy, so
  // parse_a_pattern_string, which tokenizes strictly, does not meet it.
  InvalidChar
};

// https://urlpattern.spec.whatwg.org/#token
struct Token {
  TokenType type;
  // Byte offset at which the token's syntax starts, which may lie before value: for ":id" at
  // offset 4, index is 4 while value is the "id" at offset 5.
  std::size_t index;
  // A view into the tokenized text, so a token may be used only while that text lives. Parts and
  // component strings copy what they need from it.
  std::string_view value;
};

// https://urlpattern.spec.whatwg.org/#tokenize-policy
enum class TokenizePolicy { Strict, Lenient };

// https://urlpattern.spec.whatwg.org/#is-a-valid-name-code-point
bool is_valid_name_code_point(char32_t code_point, bool first) {
  // ECMAScript's IdentifierStart and IdentifierPart.
  if (code_point == '$') return true;
  // The underscore is named because it is not an ID_START character. Digits fail here, so a
  // ":name" cannot begin with one. That keeps custom names apart from the numeric names of
  // add_a_part, and generate_a_pattern_string tells the two apart by the first character.
  if (first) return code_point == '_' || u_hasBinaryProperty(code_point, UCHAR_ID_START);
  // U+200C and U+200D, the zero-width joiners, lie outside ID_CONTINUE and are tested by value.
  // They are accepted after the first code point but not as the first.
  return code_point == 0x200C || code_point == 0x200D ||
         u_hasBinaryProperty(code_point, UCHAR_ID_CONTINUE);
}

// https://urlpattern.spec.whatwg.org/#tokenizer
struct Tokenizer {
  std::string_view input;
  TokenizePolicy policy;
  std::vector<Token> token_list;
  // Start of the token being read. It moves only in add_a_token, so it stays put while next_index
  // runs ahead in a look-ahead.
  std::size_t index = 0;
  std::size_t next_index = 0;
  char32_t code_point = 0;

  // https://urlpattern.spec.whatwg.org/#get-the-next-code-point
  void get_the_next_code_point() {
    // next_index advances by the bytes of the code point and not by one: "é" moves it by 2. This
    // keeps the positions derived from it on code point boundaries.
    DecodedCodePoint d = decode_utf8(input, next_index);
    code_point = d.code_point;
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
    // The token must be stored before index moves, because index is the start of this token now
    // and the start of the next one after the assignment.
    token_list.push_back({type, index, input.substr(value_position, value_length)});
    index = next_position;
  }

  // https://urlpattern.spec.whatwg.org/#add-a-token-with-default-length
  void add_a_token_with_default_length(TokenType type, std::size_t next_position,
                                       std::size_t value_position) {
    // The length follows from the two positions: for ":id" at offset 0, next_position is 3 and
    // value_position is 1, so the value is the two bytes "id".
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
    // The strict policy returns before a token is added, and tokenize then gives up on the whole
    // input.
    if (policy == TokenizePolicy::Strict) return false;
    // The lenient policy moves index to next_position, so the loop in tokenize makes progress.
    // After a "(" that opens no valid regexp, that position is just behind the "(", and the text
    // after it is tokenized afresh.
    add_a_token_with_default_length(TokenType::InvalidChar, next_position, value_position);
    return true;
  }
};

// https://urlpattern.spec.whatwg.org/#tokenize
Result<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy) {
  Tokenizer tokenizer{input, policy, {}};
  const std::size_t length = input.size();
  auto error = Unexpected(PatternError::InvalidPatternSyntax);
  // A round either returns or adds a token that moves index forward, which is what ends the loop.
  // Empty input skips it and yields the End token alone.
  while (tokenizer.index < length) {
    // The look-ahead of the previous round may have left next_index too far on, since a name is
    // ended by reading the code point behind it. Seeking back to index makes the rounds
    // independent.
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
      // A backslash as the last byte has nothing to escape. The loop condition keeps length above
      // zero here, so the subtraction does not wrap.
      if (tokenizer.index == length - 1) {
        if (!tokenizer.process_a_tokenizing_error(tokenizer.next_index, tokenizer.index))
          return error;
        continue;
      }
      // Taken before the escaped code point is decoded, so that the value starts behind the
      // backslash while the token's index stays on it.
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
        // The break leaves name_position on the rejected code point. For ":id/x", name_start is 1,
        // "i" and "d" move the position to 3, "/" is refused, and the name is "id".
        if (!is_valid_name_code_point(tokenizer.code_point, first_code_point)) break;
        name_position = tokenizer.next_index;
      }
      // A colon without a name, as in "://" or ":8080". The lenient policy turns it into an
      // InvalidChar with the value ":", which is how the constructor string parser gets to see
      // protocol suffixes and port prefixes.
      if (name_position <= name_start) {
        if (!tokenizer.process_a_tokenizing_error(name_start, tokenizer.index)) return error;
        continue;
      }
      tokenizer.add_a_token_with_default_length(TokenType::Name, name_position, name_start);
      continue;
    }
    if (cp == '(') {
      // Counts open parentheses, starting with the one just read. The regexp ends where the count
      // returns to zero.
      int depth = 1;
      std::size_t regexp_position = tokenizer.next_index;
      std::size_t regexp_start = regexp_position;
      bool failed = false;
      while (regexp_position < length) {
        tokenizer.seek_and_get_the_next_code_point(regexp_position);
        // The text later goes between "(" and ")" in the generated expression. A leading "?" would
        // turn that capturing group into another kind of group, and its name would have no
        // capture.
        if (tokenizer.code_point >= 0x80 ||
            (regexp_position == regexp_start && tokenizer.code_point == '?')) {
          failed = true;
          break;
        }
        // The escaped code point is skipped together with its backslash, so "\(" and "\)" do not
        // change depth.
        if (tokenizer.code_point == '\\') {
          if (regexp_position == length - 1) {
            failed = true;
            break;
          }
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
            // The position is moved past the closing parenthesis, so that the next token starts
            // behind it. The length computed below takes that byte off again.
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
          // A nested group has to start with "(?". A plain nested "(" would add a capture without
          // an entry in the name list, and the later groups would be paired with the wrong names.
          if (tokenizer.code_point != '?') {
            failed = true;
            break;
          }
          // Undoes the peek at the "?", so the loop reads it again as ordinary regexp text.
          tokenizer.next_index = temporary_position;
        }
        regexp_position = tokenizer.next_index;
      }
      if (failed) {
        if (!tokenizer.process_a_tokenizing_error(regexp_start, tokenizer.index)) return error;
        continue;
      }
      // The input ended before the opening parenthesis was closed.
      if (depth != 0) {
        if (!tokenizer.process_a_tokenizing_error(regexp_start, tokenizer.index)) return error;
        continue;
      }
      // Leaves out the closing parenthesis. For "(\d+)" at offset 0, regexp_start is 1 and
      // regexp_position is 5, so the length is 3 and the value is "\d+".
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
  // Added for empty input too, so the list has at least one token. The parsers rely on that when
  // they index it without a bounds check.
  tokenizer.add_a_token_with_default_length(TokenType::End, tokenizer.index, tokenizer.index);
  // The explicit move is needed because a member of a local variable is not moved implicitly on
  // return.
  return std::move(tokenizer.token_list);
}

// --- Parts ------------------------------------------------------------------------------

// https://urlpattern.spec.whatwg.org/#part-type
enum class PartType { FixedText, Regexp, SegmentWildcard, FullWildcard };

// https://urlpattern.spec.whatwg.org/#part-modifier
enum class Modifier { None, Optional, ZeroOrMore, OneOrMore };

// https://urlpattern.spec.whatwg.org/#part
struct Part {
  PartType type;
  // Literal text for FixedText and the source of the expression for Regexp. It is empty for the
  // two wildcards, whose expression follows from the type and the options.
  std::string value;
  Modifier modifier = Modifier::None;
  // The name is empty for FixedText and otherwise a custom name or a decimal number. Prefix and
  // suffix are repeated or left out together with the group: in "{a:id}?" the "a" is optional as
  // well.
  std::string name, prefix, suffix;
};

// https://urlpattern.spec.whatwg.org/#options
struct Options {
  // The code point a segment wildcard may not cross. Empty means there is none, and ":x" can then
  // run over the whole component.
  std::string_view delimiter_code_point;
  // A character that, written directly before a group, belongs to the group instead of the fixed
  // text, so a modifier on the group covers it too. Empty means no character does.
  std::string_view prefix_code_point;
  bool ignore_case = false;
};

constexpr Options kDefaultOptions{"", ""};
// Labels end at ".", but the dot is not a prefix: in "a.:b?" the dot stays fixed text and is
// required even when the group is absent.
constexpr Options kHostnameOptions{".", ""};
// With "/" as prefix, "/a/:id?" becomes the text "/a" and an optional group that includes its
// slash, so it matches "/a" as well as "/a/1".
constexpr Options kPathnameOptions{"/", "/"};

// https://urlpattern.spec.whatwg.org/#encoding-callback
using EncodingCallback = Result<std::string> (*)(std::string_view);

constexpr std::string_view kFullWildcardRegexpValue = ".*";

// https://urlpattern.spec.whatwg.org/#escape-a-regexp-string
std::string escape_a_regexp_string(std::string_view input) {
  // Working by bytes is enough for UTF-8, because the listed characters are ASCII and no byte of a
  // multi-byte sequence is. "a.b" becomes "a\.b".
  std::string result;
  for (char c : input) {
    if (std::string_view(".+*?^${}()[]|/\\").find(c) != std::string_view::npos) result += '\\';
    result += c;
  }
  return result;
}

// https://urlpattern.spec.whatwg.org/#escape-a-pattern-string
std::string escape_a_pattern_string(std::string_view input) {
  // The set differs from that of regular expressions: "." and "/" are plain text in a pattern,
  // while ":" would start a name.
  std::string result;
  for (char c : input) {
    if (std::string_view("+*?:{}()\\").find(c) != std::string_view::npos) result += '\\';
    result += c;
  }
  return result;
}

// https://urlpattern.spec.whatwg.org/#generate-a-segment-wildcard-regexp
std::string generate_a_segment_wildcard_regexp(const Options& options) {
  // A delimiter of "/" gives "[^\/]+?". An empty one gives "[^]+?", the ECMAScript class that
  // matches every character, line terminators included. add_a_part compares written expressions
  // with this exact text.
  return "[^" + escape_a_regexp_string(options.delimiter_code_point) + "]+?";
}

// https://urlpattern.spec.whatwg.org/#convert-a-modifier-to-a-string
std::string_view convert_a_modifier_to_a_string(Modifier modifier) {
  switch (modifier) {
    case Modifier::ZeroOrMore:
      return "*";
    case Modifier::Optional:
      return "?";
    case Modifier::OneOrMore:
      return "+";
    case Modifier::None:
      break;
  }
  return "";
}

// https://urlpattern.spec.whatwg.org/#pattern-parser
struct PatternParser {
  // The consume methods return pointers into this vector, so it must not change once parsing has
  // started.
  std::vector<Token> token_list;
  EncodingCallback encoding_callback;
  std::string segment_wildcard_regexp;
  std::vector<Part> part_list;
  // Literal text collected over several tokens and not yet encoded. It is handed to the callback
  // as one run, so that canonicalisation sees "foo" and not three separate letters.
  std::string pending_fixed_value;
  std::size_t index = 0;
  int next_numeric_name = 0;

  // https://urlpattern.spec.whatwg.org/#try-to-consume-a-token
  const Token* try_to_consume_a_token(TokenType type) {
    // Needs no bounds check: the End token is consumed as the last step of the parse, so index
    // stays within the list until then.
    const Token& next_token = token_list[index];
    if (next_token.type != type) return nullptr;
    ++index;
    return &next_token;
  }

  // https://urlpattern.spec.whatwg.org/#try-to-consume-a-modifier-token
  const Token* try_to_consume_a_modifier_token() {
    // "*" has a token type of its own because it can also be a wildcard, and its position decides
    // which. In "**" the first is the wildcard and the second its modifier.
    if (const Token* token = try_to_consume_a_token(TokenType::OtherModifier)) return token;
    return try_to_consume_a_token(TokenType::Asterisk);
  }

  // https://urlpattern.spec.whatwg.org/#try-to-consume-a-regexp-or-wildcard-token
  const Token* try_to_consume_a_regexp_or_wildcard_token(const Token* name_token) {
    const Token* token = try_to_consume_a_token(TokenType::Regexp);
    // After a name, "*" is left alone so that it can serve as the modifier: ":id*" repeats the
    // group, while ":id(.*)" gives it an expression of its own.
    if (!name_token && !token) token = try_to_consume_a_token(TokenType::Asterisk);
    return token;
  }

  // https://urlpattern.spec.whatwg.org/#consume-a-required-token
  Result<const Token*> consume_a_required_token(TokenType type) {
    const Token* result = try_to_consume_a_token(type);
    if (!result) return Unexpected(PatternError::UnexpectedToken);
    return result;
  }

  // https://urlpattern.spec.whatwg.org/#consume-text
  std::string consume_text() {
    // Token values come without their backslash, so the result is unescaped text. An empty result
    // is normal and means that no text stood here.
    std::string result;
    while (true) {
      const Token* token = try_to_consume_a_token(TokenType::Char);
      if (!token) token = try_to_consume_a_token(TokenType::EscapedChar);
      if (!token) break;
      result += token->value;
    }
    return result;
  }

  // https://urlpattern.spec.whatwg.org/#maybe-add-a-part-from-the-pending-fixed-value
  Result<void> maybe_add_a_part_from_the_pending_fixed_value() {
    // Nothing pending means no part, not an empty one, so callers can flush without checking
    // first.
    if (pending_fixed_value.empty()) return {};
    auto encoded_value = encoding_callback(pending_fixed_value);
    if (!encoded_value) return Unexpected(encoded_value.error());
    // Without this the next flush would add the same text a second time.
    pending_fixed_value.clear();
    part_list.push_back(
        {PartType::FixedText, std::move(*encoded_value), Modifier::None, {}, {}, {}});
    return {};
  }

  // https://urlpattern.spec.whatwg.org/#is-a-duplicate-name
  bool is_a_duplicate_name(std::string_view name) const {
    // FixedText parts carry an empty name and groups a non-empty one, so fixed text cannot cause a
    // false hit.
    for (const Part& part : part_list)
      if (part.name == name) return true;
    return false;
  }

  // https://urlpattern.spec.whatwg.org/#add-a-part
  Result<void> add_a_part(std::string prefix, const Token* name_token,
                          const Token* regexp_or_wildcard_token, std::string suffix,
                          const Token* modifier_token) {
    Modifier modifier = Modifier::None;
    if (modifier_token) {
      // The value decides, since the type OtherModifier covers both "?" and "+".
      if (modifier_token->value == "?")
        modifier = Modifier::Optional;
      else if (modifier_token->value == "*")
        modifier = Modifier::ZeroOrMore;
      else if (modifier_token->value == "+")
        modifier = Modifier::OneOrMore;
    }
    // Braces around plain text without a modifier change nothing, so the text joins its
    // neighbours: "a{b}c" becomes the single part "abc". The suffix is empty here, because without
    // a group the first consume_text has already taken all the text.
    if (!name_token && !regexp_or_wildcard_token && modifier == Modifier::None) {
      pending_fixed_value += prefix;
      return {};
    }
    // Flushed before the new part is added, to keep part_list in the order of the pattern.
    if (auto r = maybe_add_a_part_from_the_pending_fixed_value(); !r) return r;
    // Braces with a modifier but no group, such as "{ab}?". The text becomes a part of its own so
    // that the modifier applies to it alone.
    if (!name_token && !regexp_or_wildcard_token) {
      // "{}?" has nothing to repeat or leave out, so it adds no part.
      if (prefix.empty()) return {};
      auto encoded_value = encoding_callback(prefix);
      if (!encoded_value) return Unexpected(encoded_value.error());
      part_list.push_back({PartType::FixedText, std::move(*encoded_value), modifier, {}, {}, {}});
      return {};
    }
    std::string regexp_value;
    if (!regexp_or_wildcard_token)
      regexp_value = segment_wildcard_regexp;
    else if (regexp_or_wildcard_token->type == TokenType::Asterisk)
      regexp_value = kFullWildcardRegexpValue;
    else
      regexp_value = regexp_or_wildcard_token->value;
    PartType type = PartType::Regexp;
    // Expressions are reduced to wildcard types where their text agrees. In a pathname a
    // handwritten "([^\/]+?)" becomes a SegmentWildcard and "(.*)" a FullWildcard, which lets
    // DirectMatcher handle them. The value is cleared because the type now says it.
    if (regexp_value == segment_wildcard_regexp) {
      type = PartType::SegmentWildcard;
      regexp_value.clear();
    } else if (regexp_value == kFullWildcardRegexpValue) {
      type = PartType::FullWildcard;
      regexp_value.clear();
    }
    std::string name;
    if (name_token) {
      name = name_token->value;
    } else if (regexp_or_wildcard_token) {
      name = std::to_string(next_numeric_name);
      ++next_numeric_name;
    }
    // "/:id/:id" fails here. Numeric names cannot clash with custom ones, which do not start with
    // a digit.
    if (is_a_duplicate_name(name)) return Unexpected(PatternError::DuplicateGroupName);
    // Only the literal text around the group is canonicalised. The expression itself is kept as
    // written.
    auto encoded_prefix = encoding_callback(prefix);
    if (!encoded_prefix) return Unexpected(encoded_prefix.error());
    auto encoded_suffix = encoding_callback(suffix);
    if (!encoded_suffix) return Unexpected(encoded_suffix.error());
    part_list.push_back({type, std::move(regexp_value), modifier, std::move(name),
                         std::move(*encoded_prefix), std::move(*encoded_suffix)});
    return {};
  }
};

// https://urlpattern.spec.whatwg.org/#parse-a-pattern-string
Result<std::vector<Part>> parse_a_pattern_string(std::string_view input, const Options& options,
                                                 EncodingCallback encoding_callback) {
  PatternParser parser;
  parser.encoding_callback = encoding_callback;
  // Has to be set before the first add_a_part, which uses it both as the expression of ":name"
  // groups and for recognising segment wildcards.
  parser.segment_wildcard_regexp = generate_a_segment_wildcard_regexp(options);
  // The tokens are views into input, but the parts hold copies, so the returned list does not
  // depend on input staying alive.
  auto tokens = tokenize(input, TokenizePolicy::Strict);
  if (!tokens) return Unexpected(tokens.error());
  parser.token_list = std::move(*tokens);
  // A round consumes at least one token or returns an error. Taking the End token moves index to
  // the size of the list and ends the loop.
  while (parser.index < parser.token_list.size()) {
    // Taken on trial as a possible prefix of the group behind it. If no group follows, it is added
    // to the fixed text further down.
    const Token* char_token = parser.try_to_consume_a_token(TokenType::Char);
    const Token* name_token = parser.try_to_consume_a_token(TokenType::Name);
    const Token* regexp_or_wildcard_token =
        parser.try_to_consume_a_regexp_or_wildcard_token(name_token);
    if (name_token || regexp_or_wildcard_token) {
      std::string prefix;
      if (char_token) prefix = char_token->value;
      // A character other than the prefix code point stays fixed text. In a hostname, whose prefix
      // is empty, the "." of ".:tld" goes this way, while in a special scheme's pathname the "/"
      // of "/:id" stays with the group.
      if (!prefix.empty() && prefix != options.prefix_code_point) {
        parser.pending_fixed_value += prefix;
        prefix.clear();
      }
      if (auto r = parser.maybe_add_a_part_from_the_pending_fixed_value(); !r)
        return Unexpected(r.error());
      const Token* modifier_token = parser.try_to_consume_a_modifier_token();
      if (auto r = parser.add_a_part(std::move(prefix), name_token, regexp_or_wildcard_token, "",
                                     modifier_token);
          !r)
        return Unexpected(r.error());
      continue;
    }
    const Token* fixed_token = char_token;
    // An escaped character is tried only here and not as a prefix above, so in "\/:id" the slash
    // is fixed text and stays outside the group.
    if (!fixed_token) fixed_token = parser.try_to_consume_a_token(TokenType::EscapedChar);
    if (fixed_token) {
      parser.pending_fixed_value += fixed_token->value;
      continue;
    }
    const Token* open_token = parser.try_to_consume_a_token(TokenType::Open);
    if (open_token) {
      // Within braces the prefix can be text of any length and need not be the prefix code point:
      // "{ab:id}?" makes "ab" optional along with the group.
      std::string prefix = parser.consume_text();
      name_token = parser.try_to_consume_a_token(TokenType::Name);
      regexp_or_wildcard_token = parser.try_to_consume_a_regexp_or_wildcard_token(name_token);
      std::string suffix = parser.consume_text();
      // Braces hold at most one group, with text around it. A second group, as in "{:a:b}", or a
      // nested brace ends up here as UnexpectedToken.
      if (auto r = parser.consume_a_required_token(TokenType::Close); !r)
        return Unexpected(r.error());
      const Token* modifier_token = parser.try_to_consume_a_modifier_token();
      if (auto r = parser.add_a_part(std::move(prefix), name_token, regexp_or_wildcard_token,
                                     std::move(suffix), modifier_token);
          !r)
        return Unexpected(r.error());
      continue;
    }
    if (auto r = parser.maybe_add_a_part_from_the_pending_fixed_value(); !r)
      return Unexpected(r.error());
    // Neither text nor a group starts here, so the End token is the one thing left that is valid.
    // A stray "}" fails, and so does the "?" of "a?", since a modifier needs a group or braces
    // before it.
    if (auto r = parser.consume_a_required_token(TokenType::End); !r) return Unexpected(r.error());
  }
  return std::move(parser.part_list);
}

// https://urlpattern.spec.whatwg.org/#generate-a-regular-expression-and-name-list
std::pair<std::string, std::vector<std::string>> generate_a_regular_expression_and_name_list(
    const std::vector<Part>& part_list, const Options& options) {
  // Anchored at both ends because a component has to match as a whole. Names are added in the
  // order in which the groups open, and create_a_component_match_result pairs them with the
  // captures by index.
  std::string result = "^";
  std::vector<std::string> name_list;
  for (const Part& part : part_list) {
    if (part.type == PartType::FixedText) {
      if (part.modifier == Modifier::None) {
        result += escape_a_regexp_string(part.value);
      } else {
        // Does not capture, so the modifier covers the whole text without adding a capture that
        // has no name.
        result += "(?:";
        result += escape_a_regexp_string(part.value);
        result += ")";
        result += convert_a_modifier_to_a_string(part.modifier);
      }
      continue;
    }
    name_list.push_back(part.name);
    std::string regexp_value = part.value;
    // add_a_part cleared the expression of wildcards, so it is put back from the options. They
    // must be the options the parts were parsed with.
    if (part.type == PartType::SegmentWildcard)
      regexp_value = generate_a_segment_wildcard_regexp(options);
    else if (part.type == PartType::FullWildcard)
      regexp_value = kFullWildcardRegexpValue;
    if (part.prefix.empty() && part.suffix.empty()) {
      // "(x)?" leaves the capture unmatched when the group is absent. For repetitions the outer
      // parentheses enclose the whole run, as in "((?:x)+)", because "(x)+" would report the last
      // repetition alone.
      if (part.modifier == Modifier::None || part.modifier == Modifier::Optional) {
        result += "(" + regexp_value + ")";
        result += convert_a_modifier_to_a_string(part.modifier);
      } else {
        result += "((?:" + regexp_value + ")";
        result += convert_a_modifier_to_a_string(part.modifier);
        result += ")";
      }
      continue;
    }
    if (part.modifier == Modifier::None || part.modifier == Modifier::Optional) {
      // Prefix and suffix stand outside the capture but inside the modifier's reach: "/:id?" gives
      // "(?:\/([^\/]+?))?", and for "/1" the group is "1".
      result += "(?:" + escape_a_regexp_string(part.prefix) + "(" + regexp_value + ")" +
                escape_a_regexp_string(part.suffix) + ")";
      result += convert_a_modifier_to_a_string(part.modifier);
      continue;
    }
    // Between two repetitions come the suffix of one and the prefix of the next. "/:p+" gives
    // "(?:\/((?:[^\/]+?)(?:\/(?:[^\/]+?))*))", so "/a/b" captures "a/b", inner slash included but
    // not the leading one.
    result += "(?:" + escape_a_regexp_string(part.prefix) + "((?:" + regexp_value +
              ")(?:" + escape_a_regexp_string(part.suffix) + escape_a_regexp_string(part.prefix) +
              "(?:" + regexp_value + "))*)" + escape_a_regexp_string(part.suffix) + ")";
    // The expression built above needs at least one repetition. Making the whole of it optional
    // adds the case of none.
    if (part.modifier == Modifier::ZeroOrMore) result += "?";
  }
  result += "$";
  return {std::move(result), std::move(name_list)};
}

// Asks whether the text would continue a name written before it, not start one, hence the false. A
// digit therefore counts: "1" behind ":id" would be read as part of the name.
bool first_is_valid_name_code_point(std::string_view s) {
  return !s.empty() && is_valid_name_code_point(decode_utf8(s, 0).code_point, false);
}

// https://urlpattern.spec.whatwg.org/#generate-a-pattern-string
std::string generate_a_pattern_string(const std::vector<Part>& part_list, const Options& options) {
  // The output has to read as the same parts again, so braces and backslashes go in wherever the
  // bare text would be taken differently.
  std::string result;
  for (std::size_t index = 0; index < part_list.size(); ++index) {
    const Part& part = part_list[index];
    const Part* previous_part = index > 0 ? &part_list[index - 1] : nullptr;
    const Part* next_part = index + 1 < part_list.size() ? &part_list[index + 1] : nullptr;
    if (part.type == PartType::FixedText) {
      if (part.modifier == Modifier::None) {
        result += escape_a_pattern_string(part.value);
        continue;
      }
      result += "{" + escape_a_pattern_string(part.value) + "}";
      result += convert_a_modifier_to_a_string(part.modifier);
      continue;
    }
    // Indexing is valid because a part that is not FixedText has a non-empty name. A leading digit
    // marks a number given out by add_a_part.
    bool custom_name = !is_ascii_digit(part.name[0]);
    // A suffix can be attached to a group only within braces. The same holds for a prefix other
    // than the prefix code point, which would otherwise be read as fixed text before the group.
    bool needs_grouping =
        !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix_code_point);
    // Something written straight behind ":id" could be absorbed by it. ":id" followed by the text
    // "x" would read as ":idx", and followed by an unnamed "(...)" it would take that expression
    // as its own. The result is "{:id}x" instead.
    if (!needs_grouping && custom_name && part.type == PartType::SegmentWildcard &&
        part.modifier == Modifier::None && next_part && next_part->prefix.empty() &&
        next_part->suffix.empty()) {
      if (next_part->type == PartType::FixedText)
        needs_grouping = first_is_valid_name_code_point(next_part->value);
      else
        needs_grouping = is_ascii_digit(next_part->name[0]);
    }
    // In a pathname, "/{:id}" must not be written as "/:id", where the slash would become the
    // group's prefix. Comparing one byte is enough, since the prefix code points in use are ASCII.
    if (!needs_grouping && part.prefix.empty() && previous_part &&
        previous_part->type == PartType::FixedText && !previous_part->value.empty() &&
        !options.prefix_code_point.empty() &&
        previous_part->value.back() == options.prefix_code_point[0])
      needs_grouping = true;
    if (needs_grouping) result += "{";
    result += escape_a_pattern_string(part.prefix);
    if (custom_name) result += ":" + part.name;
    if (part.type == PartType::Regexp) {
      // Copied without escaping, because the value is already the source of an expression.
      result += "(" + part.value + ")";
    } else if (part.type == PartType::SegmentWildcard && !custom_name) {
      // A segment wildcard without a custom name has no short form, so its expression is written
      // out.
      result += "(" + generate_a_segment_wildcard_regexp(options) + ")";
    } else if (part.type == PartType::FullWildcard) {
      // Directly behind another group without a modifier, a "*" would be read as that group's
      // modifier, so "(.*)" is written there. A custom name needs the long form too, as in
      // ":x(.*)".
      if (!custom_name &&
          (!previous_part || previous_part->type == PartType::FixedText ||
           previous_part->modifier != Modifier::None || needs_grouping || !part.prefix.empty()))
        result += "*";
      else
        result += "(" + std::string(kFullWildcardRegexpValue) + ")";
    }
    // The suffix follows the name directly within the braces. In "{:id\bar}" the backslash stops
    // the name at "id"; without it the name would be "idbar".
    if (part.type == PartType::SegmentWildcard && custom_name && !part.suffix.empty() &&
        first_is_valid_name_code_point(part.suffix))
      result += "\\";
    result += escape_a_pattern_string(part.suffix);
    if (needs_grouping) result += "}";
    result += convert_a_modifier_to_a_string(part.modifier);
  }
  return result;
}

// --- Direct matching --------------------------------------------------------------------

// NOTE: The standard matches every component with a regular expression. A part list of
// fixed text and wildcards without modifiers is matched here by backtracking in the
// order an ECMAScript engine would try (".*" longest first, "[^d]+?" shortest first), so
// captures come out the same.
class DirectMatcher {
 public:
  // Literal is exact text, Segment is "[^d]+?" and takes at least one code point, and Full is ".*"
  // and may be empty.
  enum class Kind { Literal, Segment, Full };
  struct Element {
    Kind kind;
    std::string text;
  };

  // An empty result means that the list needs more than literals and plain wildcards.
  // compile_a_component then builds a regular expression instead.
  static std::optional<DirectMatcher> from(const std::vector<Part>& part_list,
                                           const Options& options) {
    DirectMatcher m;
    m.ignore_case_ = options.ignore_case;
    // One byte holds the delimiter, as the options in use have "." or "/" or none.
    if (!options.delimiter_code_point.empty()) m.delimiter_ = options.delimiter_code_point[0];
    // Joins neighbouring text, so two literals do not stand side by side: "/a/:id" becomes the
    // literal "/a/" and a segment. The one-element shortcuts in match depend on this.
    auto literal = [&](const std::string& text) {
      if (text.empty()) return;
      if (!m.elements_.empty() && m.elements_.back().kind == Kind::Literal)
        m.elements_.back().text += text;
      else
        m.elements_.push_back({Kind::Literal, text});
    };
    for (const Part& part : part_list) {
      // Without modifiers every group takes part in a successful match, so match has no unmatched
      // captures to report.
      if (part.modifier != Modifier::None || part.type == PartType::Regexp) return std::nullopt;
      if (!is_ascii(part.value) || !is_ascii(part.prefix) || !is_ascii(part.suffix))
        return std::nullopt;
      if (part.type == PartType::FixedText) {
        literal(part.value);
        continue;
      }
      // The prefix goes in before the wildcard and the suffix after it, as separate literals,
      // which keeps both out of the capture.
      literal(part.prefix);
      m.elements_.push_back({part.type == PartType::FullWildcard ? Kind::Full : Kind::Segment, {}});
      ++m.captures_;
      literal(part.suffix);
    }
    for (const Element& e : m.elements_)
      if (e.kind != Kind::Literal) ++m.wildcards_;
    return m;
  }

  // A null groups asks for a plain yes or no and saves recording captures. If the match fails,
  // *groups is left as it was.
  bool match(std::string_view input, std::vector<std::optional<std::string>>* groups) const {
    std::vector<std::string_view> captures;
    if (groups) captures.resize(captures_);
    bool ok;
    // An empty pattern accepts the empty string alone. This is the case for a port that was
    // dropped as the scheme's default.
    if (elements_.empty()) {
      ok = input.empty();
    } else if (elements_.size() == 1 && elements_[0].kind == Kind::Literal) {
      // Comparing the sizes first makes the check at position 0 cover the whole input, and not
      // just a prefix of it.
      ok = input.size() == elements_[0].text.size() && literal_at(input, 0, elements_[0].text);
    } else if (elements_.size() == 1 && elements_[0].kind == Kind::Full) {
      // "*" alone, the most common component: anything without a line terminator.
      ok = true;
      for (std::size_t i = 0; ok && i < input.size(); ++i) ok = !is_line_terminator(input, i);
      if (ok && groups) captures[0] = input;
    } else if (wildcards_ > 1) {
      // With two or more wildcards, backtracking could try the same tails again and again. The
      // table works out each pair of element and position once.
      ok = match_table(input, groups ? &captures : nullptr);
    } else {
      ok = step(input, 0, 0, 0, groups ? &captures : nullptr);
    }
    if (ok && groups) {
      groups->clear();
      // The captures are views into input, so they are copied into strings that can outlive it.
      for (auto c : captures) groups->emplace_back(std::string(c));
    }
    return ok;
  }

 private:
  bool literal_at(std::string_view input, std::size_t pos, std::string_view text) const {
    // The caller must pass a pos no greater than input.size(), or the unsigned subtraction would
    // wrap.
    if (input.size() - pos < text.size()) return false;
    if (!ignore_case_) return input.compare(pos, text.size(), text) == 0;
    // Both sides are lowered, as the pattern's own text may contain capitals. from() admits ASCII
    // text only, so comparing byte by byte is enough.
    for (std::size_t i = 0; i < text.size(); ++i)
      if (to_ascii_lower(input[pos + i]) != to_ascii_lower(text[i])) return false;
    return true;
  }

  // "." stops at line terminators.
  static bool is_line_terminator(std::string_view input, std::size_t pos) {
    // Where char is signed, the byte 0xE2 would be negative and the comparison below would fail
    // without the cast.
    auto c = static_cast<unsigned char>(input[pos]);
    if (c == '\n' || c == '\r') return true;
    // U+2028 and U+2029
    return c == 0xE2 && pos + 2 < input.size() && input[pos + 1] == '\x80' &&
           (input[pos + 2] == '\xA8' || input[pos + 2] == '\xA9');
  }

  // Where a wildcard of this kind cannot extend over the code point at pos.
  bool stops(Kind kind, std::string_view input, std::size_t pos) const {
    if (kind == Kind::Full) return is_line_terminator(input, pos);
    // Without a delimiter a segment does not stop at anything, line terminators included, which
    // agrees with "[^]+?".
    return delimiter_ && input[pos] == *delimiter_;
  }

  static bool is_boundary(std::string_view input, std::size_t pos) {
    // Continuation bytes of UTF-8 have the form 10xxxxxx, so masking with 0xC0 leaves 0x80 for
    // them. The end of the input counts as a boundary.
    return pos == input.size() || (static_cast<unsigned char>(input[pos]) & 0xC0) != 0x80;
  }

  static std::size_t next_boundary(std::string_view input, std::size_t pos) {
    return pos + decode_utf8(input, pos).length;
  }

  // Backtracking for at most one wildcard: linear in the input for each literal.
  bool step(std::string_view input, std::size_t e, std::size_t pos, std::size_t capture,
            std::vector<std::string_view>* captures) const {
    // Stands for the "$" of the expression: once the elements are used up, the input has to be
    // used up as well.
    if (e == elements_.size()) return pos == input.size();
    const Element& element = elements_[e];
    if (element.kind == Kind::Literal)
      return literal_at(input, pos, element.text) &&
             step(input, e + 1, pos + element.text.size(), capture, captures);
    std::size_t end = pos;
    if (element.kind == Kind::Full) {
      while (end < input.size() && !stops(Kind::Full, input, end)) end = next_boundary(input, end);
      // Tries the longest run first and then steps back. For "*" followed by "/x" on "a/x/x",
      // stops 5 and 4 fail and stop 3 succeeds, so the capture is "a/x". It is written after the
      // tail has matched, so failed attempts leave no trace.
      for (std::size_t stop = end;;) {
        if (step(input, e + 1, stop, capture + 1, captures)) {
          if (captures) (*captures)[capture] = input.substr(pos, stop - pos);
          return true;
        }
        // stop == pos is the empty capture and the last candidate. The test has to come before the
        // decrement, which would otherwise leave the range.
        if (stop == pos) return false;
        do --stop;
        while (!is_boundary(input, stop));
      }
    }
    // Moves on before trying the tail, so the capture holds at least one code point. At the end of
    // the input or on a delimiter the loop does not run, and the match fails.
    while (end < input.size() && !stops(Kind::Segment, input, end)) {
      end = next_boundary(input, end);
      if (step(input, e + 1, end, capture + 1, captures)) {
        if (captures) (*captures)[capture] = input.substr(pos, end - pos);
        return true;
      }
    }
    return false;
  }

  // Several wildcards: first a table of which tails match from which position (filled
  // backwards, linear per element), then the walk that picks, at each wildcard, the stop
  // that backtracking would have found first (the last one for ".*", the first for
  // "[^d]+?"). Linear in the input for each element, however the wildcards overlap.
  bool match_table(std::string_view input, std::vector<std::string_view>* captures) const {
    const std::size_t n = input.size(), width = n + 1, count = elements_.size();
    // Entry (e, pos) says whether the elements from e on match the input from pos to its end. The
    // extra row stands for no elements left, which is true only at position n.
    std::vector<bool> ok((count + 1) * width, false);
    auto at = [&](std::size_t e, std::size_t pos) { return ok[e * width + pos]; };
    ok[count * width + n] = true;
    // Goes backwards because row e is computed from row e + 1.
    for (std::size_t e = count; e-- > 0;) {
      const Element& element = elements_[e];
      if (element.kind == Kind::Literal) {
        // Adding to pos instead of subtracting from n avoids an unsigned wrap. If the literal is
        // longer than the input, its row simply stays false.
        for (std::size_t pos = 0; pos + element.text.size() <= n; ++pos)
          ok[e * width + pos] = is_boundary(input, pos) && at(e + 1, pos + element.text.size()) &&
                                literal_at(input, pos, element.text);
        continue;
      }
      // reach: some stop in [pos, end of the run] has a matching tail.
      bool reach = false;
      for (std::size_t pos = n + 1; pos-- > 0;) {
        // Positions inside a code point stay false, and reach passes over them unchanged to the
        // boundary before.
        if (!is_boundary(input, pos)) continue;
        bool extends = pos < n && !stops(element.kind, input, pos);
        if (element.kind == Kind::Full) {
          // pos itself counts as a stop, because ".*" may take nothing. Stops further on count
          // only if the wildcard can extend over the code point at pos.
          reach = at(e + 1, pos) || (extends && reach);
          ok[e * width + pos] = reach;
        } else {
          // At least one code point, then any stop up to the delimiter.
          ok[e * width + pos] = extends && reach;
          // Updated after the entry was stored. The entry must use the reach of the next boundary,
          // since a segment takes at least one code point. From here on pos is a stop for the
          // positions before it.
          reach = at(e + 1, pos) || (extends && reach);
        }
      }
    }
    if (!at(0, 0)) return false;
    if (!captures) return true;
    // The walk runs only after (0, 0) was found true, so each wildcard has a stop whose tail
    // matches. That is why the searches below need no bounds check.
    std::size_t pos = 0, capture = 0;
    for (std::size_t e = 0; e < count; ++e) {
      const Element& element = elements_[e];
      if (element.kind == Kind::Literal) {
        pos += element.text.size();
        continue;
      }
      std::size_t end = pos, chosen = pos;
      if (element.kind == Kind::Full) {
        while (end < n && !stops(Kind::Full, input, end)) end = next_boundary(input, end);
        // Takes the last stop that works, as greedy matching does. For "*-*" on "a-b-c" the run
        // ends at 5, the first stop with a matching tail is 3, and the captures are "a-b" and "c".
        for (chosen = end; !at(e + 1, chosen);) {
          do --chosen;
          while (!is_boundary(input, chosen));
        }
      } else {
        // Starts one code point on and takes the first stop that works, as lazy matching does.
        chosen = next_boundary(input, pos);
        while (!at(e + 1, chosen)) chosen = next_boundary(input, chosen);
      }
      (*captures)[capture++] = input.substr(pos, chosen - pos);
      pos = chosen;
    }
    return true;
  }

  std::vector<Element> elements_;
  // Empty when the options have no delimiter, in which case stops() lets a segment run to the end
  // of the input.
  std::optional<char> delimiter_;
  bool ignore_case_ = false;
  std::size_t captures_ = 0;
  // Decides between step(), which handles at most one wildcard, and match_table().
  std::size_t wildcards_ = 0;
};

// --- Canonicalisation -------------------------------------------------------------------

// https://urlpattern.spec.whatwg.org/#create-a-dummy-url
UrlRecord create_a_dummy_url() {
  // NOTE: The result of parsing "https://dummy.invalid/", written out.
  UrlRecord url;
  // A special scheme makes the parser apply the rules for special URLs to the pieces. It also
  // makes 443 the default port, which canonicalize_a_port has to allow for.
  url.scheme = "https";
  url.host = "dummy.invalid";
  url.path = "/";
  return url;
}

// UTF-8 percent-encodes with https://url.spec.whatwg.org/#userinfo-percent-encode-set, as
// "set the username" and "set the password" do; our URL parser has no setters.
std::string percent_encode_userinfo(std::string_view value) {
  std::string out;
  detail::utf8_percent_encode(value, detail::kUserinfoSet, out);
  return out;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-protocol
Result<std::string> canonicalize_a_protocol(std::string_view value) {
  // An empty piece is valid and stays empty. Parsing "://dummy.invalid/" would fail for lack of a
  // scheme.
  if (value.empty()) return std::string();
  // Parsing a whole URL both checks the scheme and normalises it: "HTTP" comes back as "http".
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
  // With the state override the parser reads value as a hostname alone and writes the result into
  // dummy_url.host.
  if (!basic_url_parse(value, nullptr, dummy_url, State::Hostname))
    return Unexpected(PatternError::InvalidComponent);
  return dummy_url.host.value_or("");
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-ipv6-hostname
Result<std::string> canonicalize_an_ipv6_hostname(std::string_view value) {
  std::string result;
  for (char c : value) {
    // Checks single characters and does not parse an address, because a piece of a pattern may be
    // just a part of one, such as "[" or "::". Letters are lowered, so "[:A" becomes "[:a".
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
  // The scheme decides whether a port is the default one and is dropped: "80" gives an empty
  // result with "http" but stays "80" with "https".
  if (protocol_value) dummy_url.scheme = *protocol_value;
  if (!basic_url_parse(port_value, nullptr, dummy_url, State::Port))
    return Unexpected(PatternError::InvalidComponent);
  // NOTE: Without a protocol the dummy URL's "https" would turn a piece "443" of a port
  // pattern into nothing, so that "443*" compiled to "*" and matched every port. Such a
  // piece keeps its number, as the web-platform tests expect.
  if (!dummy_url.port && !protocol_value && is_ascii_digit(port_value[0])) return "443";
  // The text is rebuilt from the parsed number, so leading zeros disappear: "0080" becomes "80".
  return dummy_url.port ? std::to_string(*dummy_url.port) : std::string();
}

// Gives canonicalize_a_port the one-argument form of an EncodingCallback. No protocol is passed,
// because in a pattern the protocol is itself a pattern and may match several schemes.
Result<std::string> canonicalize_a_port_callback(std::string_view port_value) {
  return canonicalize_a_port(port_value, std::nullopt);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-pathname
Result<std::string> canonicalize_a_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  bool leading_slash = value[0] == '/';
  // A piece from the middle of a path gets "/-" in front. The slash makes it a path, and the dash
  // keeps a piece such as ".." from being resolved as a dot segment: "/-.." survives parsing and
  // yields ".." again.
  std::string modified_value = leading_slash ? "" : "/-";
  modified_value += value;
  UrlRecord dummy_url = create_a_dummy_url();
  // The parser appends to the record's path, so the "/" of the dummy URL has to go first.
  dummy_url.path.clear();
  if (!basic_url_parse(modified_value, nullptr, dummy_url, State::PathStart))
    return Unexpected(PatternError::InvalidComponent);
  std::string result = dummy_url.path;
  // Takes "/-" off again. Dot segments can remove it earlier: "x/../.." is parsed as "/-x/../.."
  // and leaves just "/", and substr(2) on that one character would throw.
  if (!leading_slash) result = result.substr(std::min<std::size_t>(2, result.size()));
  return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-opaque-pathname
Result<std::string> canonicalize_an_opaque_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  UrlRecord dummy_url = create_a_dummy_url();
  // The flag and the path are set together, because an opaque path is collected as plain text and
  // has to start out empty.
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
  // The query has to exist before parsing, since the parser appends to it and null means that
  // there is no query.
  dummy_url.query = "";
  if (!basic_url_parse(value, nullptr, dummy_url, State::Query))
    return Unexpected(PatternError::InvalidComponent);
  return dummy_url.query.value_or("");
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hash
Result<std::string> canonicalize_a_hash(std::string_view value) {
  if (value.empty()) return std::string();
  UrlRecord dummy_url = create_a_dummy_url();
  // As with the query, the fragment must be empty text and not null for the parser to append to
  // it.
  dummy_url.fragment = "";
  if (!basic_url_parse(value, nullptr, dummy_url, State::Fragment))
    return Unexpected(PatternError::InvalidComponent);
  return dummy_url.fragment.value_or("");
}

}  // namespace

// --- Components -------------------------------------------------------------------------

namespace detail {

// https://urlpattern.spec.whatwg.org/#component
struct Component {
  // The pattern generated anew from its parts, which the getters of UrlPattern return. It can
  // differ from the text given: "a{b}c" is kept as "abc".
  std::string pattern_string;
  // The entry at index i names capture i.
  std::vector<std::string> group_name_list;
  bool has_regexp_groups = false;
  std::optional<DirectMatcher> direct;
  // Set exactly when direct is empty. exec relies on this and dereferences it without a check.
  std::optional<PatternRegex> regular_expression;
  // Groups of the form "(.*)?", by index: ECMAScript never lets such a group match the
  // empty string (an empty iteration of a quantifier fails), std::regex does.
  std::vector<bool> empty_is_unmatched;

  // RegExpBuiltinExec, anchored at both ends as the generated expression is.
  bool exec(std::string_view input, std::vector<std::optional<std::string>>* groups) const {
    if (direct) return direct->match(input, groups);
    if (!regular_expression->match(input, groups)) return false;
    // With null groups there is nothing to correct, since the result of the match itself does not
    // change.
    if (groups)
      for (std::size_t i = 0; i < groups->size() && i < empty_is_unmatched.size(); ++i)
        if (empty_is_unmatched[i] && (*groups)[i] == "") (*groups)[i].reset();
    return true;
  }
};

}  // namespace detail

namespace {

using detail::Component;

// https://urlpattern.spec.whatwg.org/#compile-a-component
Result<Component> compile_a_component(std::string_view input, EncodingCallback encoding_callback,
                                      const Options& options) {
  // The same options must go to the parsing and to both generators, because wildcard parts do not
  // store their expression and it is rebuilt from the options.
  auto part_list = parse_a_pattern_string(input, options, encoding_callback);
  if (!part_list) return Unexpected(part_list.error());
  Component component;
  auto [regular_expression_string, name_list] =
      generate_a_regular_expression_and_name_list(*part_list, options);
  // NOTE: The direct matcher stands in for the regular expression where it can; an
  // expression is built (and so checked) whenever one would be needed to match.
  component.direct = DirectMatcher::from(*part_list, options);
  if (!component.direct) {
    auto regex = PatternRegex::compile(regular_expression_string, options.ignore_case);
    // Reached only for patterns that DirectMatcher refused. A syntax error in a handwritten
    // expression shows up here and not in the tokenizer.
    if (!regex) return Unexpected(PatternError::InvalidRegularExpression);
    component.regular_expression = std::move(*regex);
  }
  component.pattern_string = generate_a_pattern_string(*part_list, options);
  component.group_name_list = std::move(name_list);
  for (const Part& part : *part_list) {
    if (part.type == PartType::Regexp) component.has_regexp_groups = true;
    // Adds one entry per group, in the order of group_name_list, so that the indices of the two
    // agree.
    if (part.type != PartType::FixedText)
      component.empty_is_unmatched.push_back(part.type == PartType::FullWildcard &&
                                             part.modifier == Modifier::Optional &&
                                             part.prefix.empty() && part.suffix.empty());
  }
  return component;
}

// https://urlpattern.spec.whatwg.org/#protocol-component-matches-a-special-scheme
bool protocol_component_matches_a_special_scheme(const Component& protocol_component) {
  // The protocol is a pattern, so it is tried against the known names instead of being compared as
  // text. Both "http{s}?" and "*" count as matching a special scheme.
  for (const SpecialScheme& scheme : kSpecialSchemes)
    if (protocol_component.exec(scheme.name, nullptr)) return true;
  return false;
}

// https://urlpattern.spec.whatwg.org/#hostname-pattern-is-an-ipv6-address
bool hostname_pattern_is_an_ipv6_address(std::string_view input) {
  // The lines below read input[1], so shorter input is turned away first.
  if (input.size() < 2) return false;
  if (input[0] == '[') return true;
  // The text has not been tokenized yet, so a bracket may still stand behind an opening brace or a
  // backslash.
  if (input[0] == '{' && input[1] == '[') return true;
  if (input[0] == '\\' && input[1] == '[') return true;
  return false;
}

// --- Constructor strings ----------------------------------------------------------------

// https://urlpattern.spec.whatwg.org/#constructor-string-parser-state
enum class ParserState {
  Init,
  Protocol,
  // A provisional state: until "@", "/", "?", "#" or the end turns up, it is open whether the text
  // is a username or a hostname. Like Init and Done it has no field of its own.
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
  // A field that stays unset was not mentioned in the string. UrlPattern::create later fills it
  // from the base URL or with "*".
  UrlPatternInit result;
  // An index into token_list, not a byte offset. make_a_component_string translates it.
  std::size_t component_start = 0;
  std::size_t token_index = 0;
  // How far the main loop advances after a round. change_state and rewind set it to 0, because
  // they have already put token_index where reading must go on.
  std::size_t token_increment = 1;
  // While this is above zero, tokens are skipped, so a "/" or "?" within braces does not end a
  // component.
  int group_depth = 0;
  // Keeps the colons of "[::1]" from being taken for the start of a port.
  int hostname_ipv6_bracket_depth = 0;
  bool protocol_matches_a_special_scheme_flag = false;
  ParserState state = ParserState::Init;

  // Returns null for Init, Authority and Done. change_state rules these out before it dereferences
  // the result.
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
    // Has to run before token_index moves, because the component's text ends at the current token.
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
      // A URL with a special scheme has at least "/" as its path, so an empty pathname pattern
      // would not match one.
      if (before_path && (new_state == S::Search || new_state == S::Hash) && !result.pathname)
        result.pathname = protocol_matches_a_special_scheme_flag ? "/" : "";
      if ((before_path || state == S::Pathname) && new_state == S::Hash && !result.search)
        result.search = "";
    }
    state = new_state;
    // Steps over the delimiter: 3 tokens for "://", 1 for "?" or "#", and 0 where the delimiter
    // belongs to the next component.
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
    // Looking past the end yields the End token, whose empty value matches none of the delimiters.
    // This lets callers look two tokens ahead without a check.
    return token_list.back();
  }

  // https://urlpattern.spec.whatwg.org/#is-a-non-special-pattern-char
  bool is_a_non_special_pattern_char(std::size_t index, std::string_view value) const {
    const Token& token = get_a_safe_token(index);
    if (token.value != value) return false;
    // A "?" read as a modifier or a ":" that starts a name does not pass. InvalidChar does,
    // because the lenient tokenizer gives that type to the colon of "://".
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
    // An unescaped "?" arrives as a modifier token. It starts the search unless something before
    // it can be modified: in "/a?b" it does, while in "/:id?" it belongs to the group. At the very
    // start there is nothing to modify.
    if (token_index == 0) return true;
    const Token& previous_token = get_a_safe_token(token_index - 1);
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
    // The current token is the delimiter, so ending at its offset leaves it out. The text is cut
    // from the input itself and keeps its escapes, which the later compilation needs.
    std::size_t end_index = token.index;
    return std::string(
        input.substr(component_start_input_index, end_index - component_start_input_index));
  }

  // https://urlpattern.spec.whatwg.org/#compute-protocol-matches-a-special-scheme-flag
  Result<void> compute_protocol_matches_a_special_scheme_flag() {
    // Must run while component_start still marks the protocol, so before change_state. The result
    // decides how to go on without "//": "https:a" continues with an authority and "data:a" with a
    // pathname.
    std::string protocol_string = make_a_component_string();
    auto protocol_component =
        compile_a_component(protocol_string, canonicalize_a_protocol, kDefaultOptions);
    if (!protocol_component) return Unexpected(protocol_component.error());
    if (protocol_component_matches_a_special_scheme(*protocol_component))
      protocol_matches_a_special_scheme_flag = true;
    return {};
  }
};

// https://urlpattern.spec.whatwg.org/#parse-a-constructor-string
Result<UrlPatternInit> parse_a_constructor_string(std::string_view input) {
  using S = ParserState;
  ConstructorStringParser parser;
  parser.input = input;
  // Lenient, because delimiters such as the ":" of "://" are errors in strict pattern syntax. Real
  // syntax errors come up when the components are compiled.
  auto tokens = tokenize(input, TokenizePolicy::Lenient);
  if (!tokens) return Unexpected(tokens.error());
  parser.token_list = std::move(*tokens);
  while (parser.token_index < parser.token_list.size()) {
    parser.token_increment = 1;
    if (parser.token_list[parser.token_index].type == TokenType::End) {
      // The end was reached without a protocol suffix, so the string is relative. Its first token
      // decides whether it is a hash, a search or a pathname.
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
      // No "@" or delimiter was found, so the text is a hostname after all and is read again as
      // one.
      if (parser.state == S::Authority) {
        parser.rewind_and_set_state(S::Hostname);
        parser.token_index += parser.token_increment;
        continue;
      }
      parser.change_state(S::Done, 0);
      break;
    }
    if (parser.is_a_group_open()) {
      ++parser.group_depth;
      parser.token_index += parser.token_increment;
      continue;
    }
    if (parser.group_depth > 0) {
      // The closing brace goes on to the switch below, where its value matches no delimiter, and
      // the loop moves to the next token.
      if (parser.is_a_group_close()) {
        --parser.group_depth;
      } else {
        parser.token_index += parser.token_increment;
        continue;
      }
    }
    switch (parser.state) {
      case S::Init:
        // A colon shows that there is a protocol. Reading starts over from the first token, so
        // that the Protocol state sees the whole of it.
        if (parser.is_a_protocol_suffix()) parser.rewind_and_set_state(S::Protocol);
        break;
      case S::Protocol:
        if (parser.is_a_protocol_suffix()) {
          if (auto r = parser.compute_protocol_matches_a_special_scheme_flag(); !r)
            return Unexpected(r.error());
          S next_state = S::Pathname;
          // One token for the ":", or three for "://". A special scheme without the slashes still
          // continues with an authority.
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
        // An "@" means that the text so far was user information, so it is read again from its
        // start to be split at the colon.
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
      // A pathname starts with a skip of 0 because the "/" is part of it. The ":", "?" and "#" are
      // delimiters only and are stepped over.
      case S::Hostname:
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
        // A further "?" is ordinary text within a search, so just the "#" is looked for.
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

// --- Dictionaries -----------------------------------------------------------------------

enum class InitType { Pattern, Url };

// https://urlpattern.spec.whatwg.org/#process-a-base-url-string
std::string process_a_base_url_string(std::string_view input, InitType type) {
  // The text of a base URL is literal but ends up inside a pattern, so its syntax characters are
  // escaped: "/a:b" becomes "/a\:b".
  if (type != InitType::Pattern) return std::string(input);
  return escape_a_pattern_string(input);
}

// https://urlpattern.spec.whatwg.org/#is-an-absolute-pathname
bool is_an_absolute_pathname(std::string_view input, InitType type) {
  if (input.empty()) return false;
  if (input[0] == '/') return true;
  // In a URL, a leading backslash or brace is plain text. The two checks below apply to patterns
  // only.
  if (type == InitType::Url) return false;
  if (input.size() < 2) return false;
  if (input[0] == '\\' && input[1] == '/') return true;
  if (input[0] == '{' && input[1] == '/') return true;
  return false;
}

// https://urlpattern.spec.whatwg.org/#process-protocol-for-init
Result<std::string> process_protocol_for_init(std::string_view value, InitType type) {
  std::string_view stripped_value = value;
  // Accepts "https:" as well as "https". One colon is removed, not several.
  if (!stripped_value.empty() && stripped_value.back() == ':') stripped_value.remove_suffix(1);
  // Pattern text stays as written, because compile_a_component canonicalises its literal pieces
  // later. Url text gets no later step, so it is canonicalised here.
  if (type == InitType::Pattern) return std::string(stripped_value);
  return canonicalize_a_protocol(stripped_value);
}

// https://urlpattern.spec.whatwg.org/#process-username-for-init and the password's
Result<std::string> process_userinfo_for_init(std::string_view value, InitType type) {
  if (type == InitType::Pattern) return std::string(value);
  // Serves the password too, since both are percent-encoded with the same function.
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
  if (type == InitType::Pattern) return std::string(port_value);
  return canonicalize_a_port(port_value, protocol_value);
}

// https://urlpattern.spec.whatwg.org/#process-pathname-for-init
Result<std::string> process_pathname_for_init(std::string_view pathname_value,
                                              std::string_view protocol_value, InitType type) {
  if (type == InitType::Pattern) return std::string(pathname_value);
  // An empty protocol means that the scheme is unknown, and the pathname is then treated like that
  // of a special scheme.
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

// https://urlpattern.spec.whatwg.org/#process-a-urlpatterninit
// The component arguments of the standard are all null or all the empty string; `empty`
// says which.
Result<UrlPatternInit> process_a_urlpatterninit(const UrlPatternInit& init, InitType type,
                                                bool empty) {
  UrlPatternInit result;
  // Matching starts from empty strings, which lets exec dereference every field. Creation starts
  // from unset fields, which tell create where to put "*".
  if (empty) {
    result.protocol = result.username = result.password = result.hostname = result.port =
        result.pathname = result.search = result.hash = "";
  }
  std::optional<Url> base_url;
  if (init.base_url) {
    auto parsed = parse(*init.base_url);
    if (!parsed) return Unexpected(PatternError::InvalidBaseUrl);
    base_url = std::move(*parsed);
    const Url& base = *base_url;
    // search() and hash() include their "?" or "#", which the components leave out. The empty case
    // is kept apart so that nothing is cut from empty text.
    auto strip = [](std::string_view s) { return s.empty() ? s : s.substr(1); };
    if (!init.protocol) result.protocol = process_a_base_url_string(base.scheme(), type);
    // A pattern does not inherit credentials. They stay unset and become "*", so the base URL's
    // user does not restrict what the pattern matches.
    if (type != InitType::Pattern && !init.protocol && !init.hostname && !init.port &&
        !init.username)
      result.username = process_a_base_url_string(base.username(), type);
    if (type != InitType::Pattern && !init.protocol && !init.hostname && !init.port &&
        !init.username && !init.password)
      result.password = process_a_base_url_string(base.password(), type);
    if (!init.protocol && !init.hostname)
      result.hostname = process_a_base_url_string(base.hostname(), type);
    // Needs no escaping, as the port of a parsed URL is empty or made of digits.
    if (!init.protocol && !init.hostname && !init.port) result.port = std::string(base.port());
    if (!init.protocol && !init.hostname && !init.port && !init.pathname)
      result.pathname = process_a_base_url_string(base.pathname(), type);
    if (!init.protocol && !init.hostname && !init.port && !init.pathname && !init.search)
      result.search = process_a_base_url_string(strip(base.search()), type);
    if (!init.protocol && !init.hostname && !init.port && !init.pathname && !init.search &&
        !init.hash)
      result.hash = process_a_base_url_string(strip(base.hash()), type);
  }
  // Stores a processed value or passes its error on. A failure leaves the target unchanged.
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
  // Read after the protocol has been settled from init or the base URL, because the port and the
  // pathname are processed according to it.
  std::string result_protocol_string = result.protocol.value_or("");
  if (init.port)
    if (auto r =
            assign(result.port, process_port_for_init(*init.port, result_protocol_string, type));
        !r)
      return Unexpected(r.error());
  if (init.pathname) {
    result.pathname = *init.pathname;
    if (base_url && !base_url->has_opaque_path() &&
        !is_an_absolute_pathname(*result.pathname, type)) {
      // A relative pathname is resolved against the base URL: with the base path "/a/b", the last
      // slash is at 2, "/a/" is kept and "c" becomes "/a/c". The base path is escaped first, while
      // the pathname from init may contain pattern syntax.
      std::string base_url_path = process_a_base_url_string(base_url->pathname(), type);
      std::size_t slash_index = base_url_path.rfind('/');
      if (slash_index != std::string::npos) {
        std::string new_pathname = base_url_path.substr(0, slash_index + 1);
        new_pathname += *result.pathname;
        result.pathname = std::move(new_pathname);
      }
    }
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
  return result;
}

// Takes a copy, so the caller's dictionary stays as given. exec relies on this when it reports the
// original input.
UrlPatternInit to_scalar_value_strings(UrlPatternInit init) {
  for (auto* f : {&init.protocol, &init.username, &init.password, &init.hostname, &init.port,
                  &init.pathname, &init.search, &init.hash, &init.base_url})
    if (*f) *f = to_scalar_value_string(**f);
  return init;
}

ComponentResult create_a_component_match_result(const Component& component, std::string_view input,
                                                std::vector<std::optional<std::string>> groups) {
  ComponentResult result;
  result.input = input;
  // Goes by the names, so each named group gets an entry even if fewer captures were reported. The
  // missing ones count as unmatched.
  for (std::size_t i = 0; i < component.group_name_list.size(); ++i)
    result.groups.emplace_back(component.group_name_list[i],
                               i < groups.size() ? std::move(groups[i]) : std::nullopt);
  return result;
}

}  // namespace

std::expected<UrlPatternInit, PatternError> parse_constructor_string(std::string_view input) {
  // The converted text is a temporary that lives until the call returns. The result holds its own
  // strings and does not refer to it.
  return parse_a_constructor_string(to_scalar_value_string(input));
}

// --- The pattern ------------------------------------------------------------------------

enum ComponentIndex {
  // This order is shared by components_ and by the arrays values, groups and out in exec, which
  // are paired by index. It can only be changed in all of them together.
  kProtocol,
  kUsername,
  kPassword,
  kHostname,
  kPort,
  kPathname,
  kSearch,
  kHash
};

// https://urlpattern.spec.whatwg.org/#url-pattern-create
std::expected<UrlPattern, PatternError> UrlPattern::create(const UrlPatternInput& input,
                                                           std::optional<std::string_view> base_url,
                                                           UrlPatternOptions options) {
  UrlPatternInit init;
  if (const auto* text = std::get_if<std::string>(&input)) {
    auto parsed = parse_a_constructor_string(to_scalar_value_string(*text));
    if (!parsed) return Unexpected(parsed.error());
    init = std::move(*parsed);
    // A relative constructor string needs a base URL to supply the protocol. Without this check
    // the protocol would become "*".
    if (!base_url && !init.protocol) return Unexpected(PatternError::RelativeWithoutBase);
    if (base_url) init.base_url = to_scalar_value_string(*base_url);
  } else {
    // A dictionary carries its base URL in a field of its own, so a second one beside it is
    // refused.
    if (base_url) return Unexpected(PatternError::BaseUrlWithDictionary);
    init = to_scalar_value_strings(std::get<UrlPatternInit>(input));
  }
  auto processed = process_a_urlpatterninit(init, InitType::Pattern, false);
  if (!processed) return Unexpected(processed.error());
  UrlPatternInit& processed_init = *processed;
  // Runs after the base URL has been applied, so "*" goes only to components that neither the
  // input nor the base determined.
  for (auto* f : {&processed_init.protocol, &processed_init.username, &processed_init.password,
                  &processed_init.hostname, &processed_init.port, &processed_init.pathname,
                  &processed_init.search, &processed_init.hash})
    if (!*f) *f = "*";
  // A URL reports its default port as "", so the pattern "443" under "https" has to become "" to
  // match. The test is on the protocol's text, so "http{s}?" does not qualify and keeps its port.
  if (is_special_scheme(*processed_init.protocol)) {
    auto port = default_port(*processed_init.protocol);
    if (port && *processed_init.port == std::to_string(*port)) processed_init.port = "";
  }
  UrlPattern url_pattern;
  auto set = [&](ComponentIndex i, std::string_view value, EncodingCallback callback,
                 const Options& opts) -> Result<void> {
    auto component = compile_a_component(value, callback, opts);
    if (!component) return Unexpected(component.error());
    // Components are not changed after this point, which is why they are shared as const.
    url_pattern.components_[i] = std::make_shared<const Component>(std::move(*component));
    return {};
  };
  Options compile_options = kDefaultOptions;
  // Case is ignored for the pathname, search and hash. The other components are compiled with
  // options that leave the flag off.
  compile_options.ignore_case = options.ignore_case;
  // Each later step runs only if r still holds success, so the first failure in this order is
  // reported. The protocol has to come first, as the choice for the pathname reads its compiled
  // component.
  Result<void> r =
      set(kProtocol, *processed_init.protocol, canonicalize_a_protocol, kDefaultOptions);
  if (r) r = set(kUsername, *processed_init.username, canonicalize_a_username, kDefaultOptions);
  if (r) r = set(kPassword, *processed_init.password, canonicalize_a_password, kDefaultOptions);
  if (r) {
    if (hostname_pattern_is_an_ipv6_address(*processed_init.hostname))
      r = set(kHostname, *processed_init.hostname, canonicalize_an_ipv6_hostname, kHostnameOptions);
    else
      r = set(kHostname, *processed_init.hostname, canonicalize_a_hostname, kHostnameOptions);
  }
  if (r) r = set(kPort, *processed_init.port, canonicalize_a_port_callback, kDefaultOptions);
  if (r) {
    // For special schemes "/" separates segments. For others the pathname is opaque text without a
    // delimiter, so ":x" can run across slashes.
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

// The view points into the shared component, so it is valid as long as a pattern that holds the
// component exists.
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
  std::array<std::string, 8> values;
  UrlPatternResult result;
  // Records the input as the caller gave it, before the conversion to scalar values.
  result.inputs.push_back(input);
  if (const auto* init = std::get_if<UrlPatternInit>(&input)) {
    if (base_url_string) return Unexpected(PatternError::BaseUrlWithDictionary);
    auto apply_result =
        process_a_urlpatterninit(to_scalar_value_strings(*init), InitType::Url, true);
    // Input that does not form a valid URL counts as no match and not as an error. The error
    // result is kept for a base URL passed beside a dictionary.
    if (!apply_result) return std::nullopt;
    // The fields can be dereferenced because the call above started them all as empty strings.
    values = {*apply_result->protocol, *apply_result->username, *apply_result->password,
              *apply_result->hostname, *apply_result->port,     *apply_result->pathname,
              *apply_result->search,   *apply_result->hash};
  } else {
    std::optional<Url> base_url;
    if (base_url_string) {
      auto parsed = parse(to_scalar_value_string(*base_url_string));
      if (!parsed) return std::nullopt;
      base_url = std::move(*parsed);
      result.inputs.push_back(std::string(*base_url_string));
    }
    auto url = parse(to_scalar_value_string(std::get<std::string>(input)),
                     base_url ? &*base_url : nullptr);
    if (!url) return std::nullopt;
    // Returns a string and not a view, because values outlives the url of this block.
    auto strip = [](std::string_view s) { return std::string(s.empty() ? s : s.substr(1)); };
    values = {std::string(url->scheme()),   std::string(url->username()),
              std::string(url->password()), std::string(url->hostname()),
              std::string(url->port()),     std::string(url->pathname()),
              strip(url->search()),         strip(url->hash())};
  }
  // One list of captures per component. The first component that does not match ends the loop, and
  // no partial result is returned.
  std::array<std::vector<std::optional<std::string>>, 8> groups;
  for (std::size_t i = 0; i < 8; ++i)
    if (!components_[i]->exec(values[i], &groups[i])) return std::nullopt;
  ComponentResult* out[8] = {&result.protocol, &result.username, &result.password, &result.hostname,
                             &result.port,     &result.pathname, &result.search,   &result.hash};
  for (std::size_t i = 0; i < 8; ++i)
    *out[i] = create_a_component_match_result(*components_[i], values[i], std::move(groups[i]));
  return result;
}

std::expected<bool, PatternError> UrlPattern::test(const UrlPatternInput& input,
                                                   std::optional<std::string_view> base_url) const {
  // Goes through exec and so shares its rules: an error is passed on, and an empty optional
  // becomes false.
  auto result = exec(input, base_url);
  if (!result) return Unexpected(result.error());
  return result->has_value();
}

bool UrlPattern::test(const Url& url) const {
  // Returns views, unlike the helper in exec, because url outlives the call. With null groups as
  // well, the components are tested without copying the URL's text.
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
