/*
 * Turns pattern text into a list of parts, and turns such a list back into a regular expression
 * with its capture names or into a normalised pattern string. Parsing tokenizes the text, then
 * walks the tokens with a PatternParser, which gathers neighbouring fixed text and flushes it
 * through the encoding callback before each group. Wildcard parts do not store their regular
 * expression; the generators rebuild it from the options. Callers therefore need to pass the
 * generators the same delimiter and prefix that the parser was given.
 */
#include "url/pattern/pattern_parser.h"

#include "unicode/codec.h"
#include "url/ascii.h"
#include "url/pattern/tokenizer.h"

namespace url::pattern {

using detail::is_ascii_digit;

namespace {

// Group contents are compared with this text, so "(.*)" written by hand becomes the same kind of
// part as "*".
constexpr std::string_view kFullWildcardRegexpValue = ".*";

// https://urlpattern.spec.whatwg.org/#escape-a-regexp-string
std::string escape_a_regexp_string(std::string_view input) {
  // Puts a backslash before each syntax character: "a.b" becomes "a\.b". Working byte by byte is
  // fine for UTF-8, since the listed characters are ASCII and do not occur inside longer
  // sequences.
  std::string result;
  for (char c : input) {
    if (std::string_view(".+*?^${}()[]|/\\").find(c) != std::string_view::npos) result += '\\';
    result += c;
  }
  return result;
}

// https://urlpattern.spec.whatwg.org/#generate-a-segment-wildcard-regexp
std::string generate_a_segment_wildcard_regexp(const Options& options) {
  // Matches as few characters as possible up to the delimiter. Delimiter "/" gives "[^\/]+?".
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
  // No modifier gives an empty string, so callers can append the result without checking.
  return "";
}

// https://urlpattern.spec.whatwg.org/#pattern-parser
struct PatternParser {
  // Consumed tokens are handed out as pointers into this vector, so it must not change once
  // parsing has begun.
  std::vector<Token> token_list;
  EncodingCallback encoding_callback;
  // Stands for a name without its own expression, and is compared with group contents to recognise
  // the same wildcard written out.
  std::string segment_wildcard_regexp;
  std::vector<Part> part_list;
  // Raw text not yet encoded. It collects neighbouring characters so that they become one part and
  // are encoded together.
  std::string pending_fixed_value;
  std::size_t index = 0;
  int next_numeric_name = 0;

  // https://urlpattern.spec.whatwg.org/#try-to-consume-a-token
  const Token* try_to_consume_a_token(TokenType type) {
    // There is no bounds check: this relies on the list ending in an End token, which is consumed
    // only by the last step of the main loop.
    const Token& next_token = token_list[index];
    // A mismatch leaves index where it was, so callers can try one type after another.
    if (next_token.type != type) return nullptr;
    ++index;
    return &next_token;
  }

  // https://urlpattern.spec.whatwg.org/#try-to-consume-a-modifier-token
  const Token* try_to_consume_a_modifier_token() {
    // An asterisk has its own token type because it can be a wildcard or a modifier. Right after a
    // group it is taken as a modifier.
    if (const Token* token = try_to_consume_a_token(TokenType::OtherModifier)) return token;
    return try_to_consume_a_token(TokenType::Asterisk);
  }

  // https://urlpattern.spec.whatwg.org/#try-to-consume-a-regexp-or-wildcard-token
  const Token* try_to_consume_a_regexp_or_wildcard_token(const Token* name_token) {
    const Token* token = try_to_consume_a_token(TokenType::Regexp);
    // After a name the asterisk is left for the modifier, so ":id*" repeats the name. Without a
    // name it is a wildcard, and in "**" the second one modifies the first.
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
    std::string result;
    while (true) {
      // Takes plain and escaped characters in any mix and stops before the first other token; the
      // result may be empty.
      const Token* token = try_to_consume_a_token(TokenType::Char);
      if (!token) token = try_to_consume_a_token(TokenType::EscapedChar);
      if (!token) break;
      result += token->value;
    }
    return result;
  }

  // https://urlpattern.spec.whatwg.org/#maybe-add-a-part-from-the-pending-fixed-value
  Result<void> maybe_add_a_part_from_the_pending_fixed_value() {
    // Keeps empty fixed-text parts out of the list.
    if (pending_fixed_value.empty()) return {};
    auto encoded_value = encoding_callback(pending_fixed_value);
    if (!encoded_value) return Unexpected(encoded_value.error());
    pending_fixed_value.clear();
    part_list.push_back(
        {PartType::FixedText, std::move(*encoded_value), Modifier::None, {}, {}, {}});
    return {};
  }

  // https://urlpattern.spec.whatwg.org/#is-a-duplicate-name
  bool is_a_duplicate_name(std::string_view name) const {
    // Fixed-text parts have an empty name, which cannot clash because add_a_part looks up
    // non-empty names only.
    for (const Part& part : part_list)
      if (part.name == name) return true;
    return false;
  }

  // https://urlpattern.spec.whatwg.org/#add-a-part
  Result<void> add_a_part(std::string_view prefix, const Token* name_token,
                          const Token* regexp_or_wildcard_token, std::string_view suffix,
                          const Token* modifier_token) {
    Modifier modifier = Modifier::None;
    if (modifier_token) {
      if (modifier_token->value == "?")
        modifier = Modifier::Optional;
      else if (modifier_token->value == "*")
        modifier = Modifier::ZeroOrMore;
      else if (modifier_token->value == "+")
        modifier = Modifier::OneOrMore;
    }
    // Braces around plain text without a modifier change nothing, so "a{b}c" ends up as the single
    // text "abc". The suffix is empty here, as the text in the braces was all read as prefix.
    if (!name_token && !regexp_or_wildcard_token && modifier == Modifier::None) {
      pending_fixed_value += prefix;
      return {};
    }
    // Text gathered so far comes before this group, so it has to enter the list first.
    if (auto r = maybe_add_a_part_from_the_pending_fixed_value(); !r) return r;
    if (!name_token && !regexp_or_wildcard_token) {
      // An empty group with a modifier, such as "{}?", adds no part.
      if (prefix.empty()) return {};
      auto encoded_value = encoding_callback(prefix);
      if (!encoded_value) return Unexpected(encoded_value.error());
      part_list.push_back({PartType::FixedText, std::move(*encoded_value), modifier, {}, {}, {}});
      return {};
    }
    std::string regexp_value;
    // A bare name matches one segment, a bare asterisk matches anything, and otherwise the group's
    // own expression is used.
    if (!regexp_or_wildcard_token)
      regexp_value = segment_wildcard_regexp;
    else if (regexp_or_wildcard_token->type == TokenType::Asterisk)
      regexp_value = kFullWildcardRegexpValue;
    else
      regexp_value = regexp_or_wildcard_token->value;
    PartType type = PartType::Regexp;
    // Classifies by the expression's text, not by how it was written: with delimiter "/",
    // "([^\/]+?)" becomes a segment wildcard. Its value is cleared because the type alone says
    // what to rebuild.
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
      // Only unnamed groups advance the counter, so named ones leave no gaps in the numbering.
      name = std::to_string(next_numeric_name);
      ++next_numeric_name;
    }
    if (is_a_duplicate_name(name)) return Unexpected(PatternError::DuplicateGroupName);
    // The callback also receives empty prefixes and suffixes, so it must accept empty text. The
    // part is added only after both have been encoded.
    auto encoded_prefix = encoding_callback(prefix);
    if (!encoded_prefix) return Unexpected(encoded_prefix.error());
    auto encoded_suffix = encoding_callback(suffix);
    if (!encoded_suffix) return Unexpected(encoded_suffix.error());
    part_list.push_back({type, std::move(regexp_value), modifier, std::move(name),
                         std::move(*encoded_prefix), std::move(*encoded_suffix)});
    return {};
  }
};

// Tells whether text placed straight after a name would be read as part of it: ":a" followed by
// "b" would become ":ab". The first code point is decoded because names may use characters outside
// ASCII.
bool first_is_valid_name_code_point(std::string_view s) {
  return !s.empty() && is_valid_name_code_point(unicode::decode_utf8(s, 0).code_point, false);
}

}  // namespace

// https://urlpattern.spec.whatwg.org/#escape-a-pattern-string
std::string escape_a_pattern_string(std::string_view input) {
  // Makes literal text stand for itself in a pattern: "a+b" becomes "a\+b". Base URL components
  // are escaped with it too.
  std::string result;
  for (char c : input) {
    if (std::string_view("+*?:{}()\\").find(c) != std::string_view::npos) result += '\\';
    result += c;
  }
  return result;
}

// https://urlpattern.spec.whatwg.org/#parse-a-pattern-string
Result<std::vector<Part>> parse_a_pattern_string(std::string_view input, const Options& options,
                                                 EncodingCallback encoding_callback) {
  PatternParser parser;
  parser.encoding_callback = encoding_callback;
  parser.segment_wildcard_regexp = generate_a_segment_wildcard_regexp(options);
  auto tokens = tokenize(input, TokenizePolicy::Strict);
  if (!tokens) return Unexpected(tokens.error());
  parser.token_list = std::move(*tokens);
  while (parser.index < parser.token_list.size()) {
    // The order matters: a character may be the prefix of a name, which may in turn be followed by
    // its own expression, as in "/:id(\d+)".
    const Token* char_token = parser.try_to_consume_a_token(TokenType::Char);
    const Token* name_token = parser.try_to_consume_a_token(TokenType::Name);
    const Token* regexp_or_wildcard_token =
        parser.try_to_consume_a_regexp_or_wildcard_token(name_token);
    if (name_token || regexp_or_wildcard_token) {
      std::string prefix;
      if (char_token) prefix = char_token->value;
      // Only the prefix code point from the options binds to the group. With prefix "/", the slash
      // in "/:id?" is optional along with the name; in "a:id" the "a" goes to the fixed text.
      if (!prefix.empty() && prefix != options.prefix_code_point) {
        parser.pending_fixed_value += prefix;
        prefix.clear();
      }
      if (auto r = parser.maybe_add_a_part_from_the_pending_fixed_value(); !r)
        return Unexpected(r.error());
      const Token* modifier_token = parser.try_to_consume_a_modifier_token();
      if (auto r =
              parser.add_a_part(prefix, name_token, regexp_or_wildcard_token, "", modifier_token);
          !r)
        return Unexpected(r.error());
      continue;
    }
    // The character was consumed above, so it has to be used here or it would be lost from the
    // pattern.
    const Token* fixed_token = char_token;
    if (!fixed_token) fixed_token = parser.try_to_consume_a_token(TokenType::EscapedChar);
    if (fixed_token) {
      parser.pending_fixed_value += fixed_token->value;
      continue;
    }
    const Token* open_token = parser.try_to_consume_a_token(TokenType::Open);
    if (open_token) {
      // Inside braces any text can be prefix or suffix: "{-:id.txt}?" has prefix "-", name "id"
      // and suffix ".txt".
      std::string prefix = parser.consume_text();
      name_token = parser.try_to_consume_a_token(TokenType::Name);
      regexp_or_wildcard_token = parser.try_to_consume_a_regexp_or_wildcard_token(name_token);
      std::string suffix = parser.consume_text();
      // One group at most fits in a pair of braces; a second group or a nested brace is reported
      // as UnexpectedToken.
      if (auto r = parser.consume_a_required_token(TokenType::Close); !r)
        return Unexpected(r.error());
      const Token* modifier_token = parser.try_to_consume_a_modifier_token();
      if (auto r = parser.add_a_part(prefix, name_token, regexp_or_wildcard_token, suffix,
                                     modifier_token);
          !r)
        return Unexpected(r.error());
      continue;
    }
    // No group or text starts here, so what remains should be the end of the pattern. The last
    // text is flushed, and a stray modifier or closing brace then fails as UnexpectedToken.
    if (auto r = parser.maybe_add_a_part_from_the_pending_fixed_value(); !r)
      return Unexpected(r.error());
    if (auto r = parser.consume_a_required_token(TokenType::End); !r) return Unexpected(r.error());
  }
  // A member of a local object is not moved on return by itself, so without std::move the list
  // would be copied.
  return std::move(parser.part_list);
}

// https://urlpattern.spec.whatwg.org/#generate-a-regular-expression-and-name-list
std::pair<std::string, std::vector<std::string>> generate_a_regular_expression_and_name_list(
    const std::vector<Part>& part_list, const Options& options) {
  // Anchored at both ends, so the component has to match as a whole.
  std::string result = "^";
  std::vector<std::string> name_list;
  for (const Part& part : part_list) {
    if (part.type == PartType::FixedText) {
      if (part.modifier == Modifier::None) {
        result += escape_a_regexp_string(part.value);
      } else {
        // The group makes the modifier cover the whole text instead of its last character: "ab"
        // with "?" becomes "(?:ab)?".
        result += "(?:";
        result += escape_a_regexp_string(part.value);
        result += ")";
        result += convert_a_modifier_to_a_string(part.modifier);
      }
      continue;
    }
    // One name goes in for each capturing group written below. The other groups added are
    // non-capturing, so names and captures stay in step.
    name_list.push_back(part.name);
    std::string regexp_value = part.value;
    if (part.type == PartType::SegmentWildcard)
      regexp_value = generate_a_segment_wildcard_regexp(options);
    else if (part.type == PartType::FullWildcard)
      regexp_value = kFullWildcardRegexpValue;
    if (part.prefix.empty() && part.suffix.empty()) {
      if (part.modifier == Modifier::None || part.modifier == Modifier::Optional) {
        result += "(" + regexp_value + ")";
        result += convert_a_modifier_to_a_string(part.modifier);
      } else {
        // The repetition sits inside the capture, as in "((?:x)+)", so the capture holds all the
        // repeated text and not just the last round.
        result += "((?:" + regexp_value + ")";
        result += convert_a_modifier_to_a_string(part.modifier);
        result += ")";
      }
      continue;
    }
    if (part.modifier == Modifier::None || part.modifier == Modifier::Optional) {
      // Prefix and suffix stay outside the capture but under the modifier. An optional ":id" with
      // prefix "/" gives "(?:\/([^\/]+?))?", so the slash may be missing only along with the
      // value.
      result += "(?:" + escape_a_regexp_string(part.prefix) + "(" + regexp_value + ")" +
                escape_a_regexp_string(part.suffix) + ")";
      result += convert_a_modifier_to_a_string(part.modifier);
      continue;
    }
    // Between repetitions the suffix and prefix must reappear, while the outermost ones stay out
    // of the capture. For prefix "/" and expression x this gives "(?:\/((?:x)(?:\/(?:x))*))",
    // which captures "x/x" from "/x/x".
    result += "(?:" + escape_a_regexp_string(part.prefix) + "((?:" + regexp_value + ")(?:";
    result += escape_a_regexp_string(part.suffix) + escape_a_regexp_string(part.prefix) + "(?:";
    result += regexp_value + "))*)" + escape_a_regexp_string(part.suffix) + ")";
    // The expression above needs at least one occurrence; this also allows none.
    if (part.modifier == Modifier::ZeroOrMore) result += "?";
  }
  result += "$";
  return {std::move(result), std::move(name_list)};
}

// https://urlpattern.spec.whatwg.org/#generate-a-pattern-string
std::string generate_a_pattern_string(const std::vector<Part>& part_list, const Options& options) {
  // Writes parts in their shortest usual form, adding braces or escapes where neighbouring text
  // would otherwise be parsed as something else.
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
      result.append("{").append(escape_a_pattern_string(part.value)).append("}");
      result += convert_a_modifier_to_a_string(part.modifier);
      continue;
    }
    // Numbered names come from the parser and are not written out. Parts other than fixed text are
    // expected to have a non-empty name.
    bool custom_name = !is_ascii_digit(part.name[0]);
    // Without braces a group can carry no suffix, and no prefix but the one from the options.
    bool needs_grouping =
        !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix_code_point);
    // A bare name would swallow what follows it. Before the text "b" it is written "{:a}b", and
    // before an unnamed group "{:a}(b)", since ":a(b)" would give the name that expression.
    if (!needs_grouping && custom_name && part.type == PartType::SegmentWildcard &&
        part.modifier == Modifier::None && next_part && next_part->prefix.empty() &&
        next_part->suffix.empty()) {
      if (next_part->type == PartType::FixedText)
        needs_grouping = first_is_valid_name_code_point(next_part->value);
      else
        needs_grouping = is_ascii_digit(next_part->name[0]);
    }
    // Text ending in the prefix code point would be bound to this group when parsed again.
    // "/{:id}?" keeps its slash mandatory, whereas "/:id?" would make it optional.
    if (!needs_grouping && part.prefix.empty() && previous_part &&
        previous_part->type == PartType::FixedText && !previous_part->value.empty() &&
        !options.prefix_code_point.empty() &&
        previous_part->value.back() == options.prefix_code_point[0])
      needs_grouping = true;
    if (needs_grouping) result += "{";
    result += escape_a_pattern_string(part.prefix);
    if (custom_name) result += ":" + part.name;
    if (part.type == PartType::Regexp) {
      result += "(" + part.value + ")";
    } else if (part.type == PartType::SegmentWildcard && !custom_name) {
      // Without a name there is no short form for a segment wildcard, so its expression is written
      // out.
      result.append("(").append(generate_a_segment_wildcard_regexp(options)).append(")");
    } else if (part.type == PartType::FullWildcard) {
      // A bare asterisk directly after a group that has no modifier would be read as that group's
      // modifier, as in "(b)*". In that case, and after a name, "(.*)" is written instead.
      if (!custom_name &&
          (!previous_part || previous_part->type == PartType::FixedText ||
           previous_part->modifier != Modifier::None || needs_grouping || !part.prefix.empty()))
        result += "*";
      else
        result.append("(").append(kFullWildcardRegexpValue).append(")");
    }
    // The backslash ends the name: name "a" with suffix "b" is written "{:a\b}", because "{:ab}"
    // would be the name "ab".
    if (part.type == PartType::SegmentWildcard && custom_name && !part.suffix.empty() &&
        first_is_valid_name_code_point(part.suffix))
      result += "\\";
    result += escape_a_pattern_string(part.suffix);
    if (needs_grouping) result += "}";
    // Written after the closing brace so that it covers prefix and suffix as well.
    result += convert_a_modifier_to_a_string(part.modifier);
  }
  return result;
}

}  // namespace url::pattern
