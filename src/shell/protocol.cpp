#include "shell/protocol.h"

#include <cstdint>
#include <optional>

#include "unicode/codec.h"
#include "url/ascii.h"

namespace shell::protocol {

namespace {

std::optional<char32_t> hex4(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  char32_t value = 0;
  for (std::size_t k = at; k < at + 4; ++k) {
    const int digit = url::detail::hex_value(static_cast<unsigned char>(text[k]));
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<char32_t>(digit);
  }
  return value;
}

// The string a JSON string literal (RFC 8259, section 7) stands for, converted to a scalar
// value string (https://infra.spec.whatwg.org/#javascript-string-convert): a \u escape of a
// lone surrogate becomes U+FFFD, a pair becomes its one scalar value. nullopt when the text
// is not exactly one such literal.
std::optional<std::string> decode_json_string(std::string_view literal) {
  if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return std::nullopt;
  std::string_view body = literal.substr(1, literal.size() - 2);
  std::string out;
  out.reserve(body.size());
  for (std::size_t i = 0; i < body.size();) {
    const unsigned char c = static_cast<unsigned char>(body[i]);
    if (c == '"' || c < 0x20) return std::nullopt;
    if (c != '\\') {
      const unicode::DecodedCodePoint decoded = unicode::decode_utf8(body, i);
      unicode::append_utf8(out, decoded.code_point);
      i += decoded.length;
      continue;
    }
    if (++i == body.size()) return std::nullopt;
    const char escape = body[i++];
    switch (escape) {
      case '"':
      case '\\':
      case '/':
        out.push_back(escape);
        continue;
      case 'b':
        out.push_back('\b');
        continue;
      case 'f':
        out.push_back('\f');
        continue;
      case 'n':
        out.push_back('\n');
        continue;
      case 'r':
        out.push_back('\r');
        continue;
      case 't':
        out.push_back('\t');
        continue;
      case 'u':
        break;
      default:
        return std::nullopt;
    }
    auto unit = hex4(body, i);
    if (!unit) return std::nullopt;
    i += 4;
    if (*unit >= 0xD800 && *unit <= 0xDBFF && i + 6 <= body.size() && body[i] == '\\' &&
        body[i + 1] == 'u') {
      if (auto low = hex4(body, i + 2); low && *low >= 0xDC00 && *low <= 0xDFFF) {
        unicode::append_utf8(out, 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
        i += 6;
        continue;
      }
    }
    unicode::append_utf8(out, *unit);  // a lone surrogate becomes U+FFFD here
  }
  return out;
}

// A JSON string literal (RFC 8259, section 7) of a UTF-8 text: only what JSON requires is
// escaped, so that the literal stays near the size of the text.
std::string json_string_literal(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20) {
      out += "\\u00";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace

std::string_view command_to_carry(std::string_view name) {
  if (name.size() <= MAX_ARGUMENT_BYTES) return name;
  std::size_t end = MAX_ARGUMENT_BYTES;
  // Back to the first byte of the character that the limit splits.
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

std::string_view escaped_prefix(std::string_view text, std::size_t limit) {
  std::size_t escaped = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    std::size_t cost = 1;
    if (byte == '"' || byte == '\\' || byte == '\b' || byte == '\f' || byte == '\n' ||
        byte == '\r' || byte == '\t')
      cost = 2;
    else if (byte < 0x20)
      cost = 6;
    else if (byte >= 0x80) {
      const unicode::DecodedCodePoint decoded = unicode::decode_utf8(text, i);
      length = decoded.length;
      cost = decoded.is_error ? 3 * length : length;  // at most a U+FFFD for each byte
    }
    if (escaped + cost > limit) break;
    escaped += cost;
    i += length;
  }
  return text.substr(0, i);
}

std::string command_literal_to_carry(std::string_view literal) {
  if (literal.size() <= MAX_ARGUMENT_BYTES) return std::string(literal);
  return json_string_literal(command_to_carry(command_from_wire(literal)));
}

std::string_view arguments_to_carry(std::string_view arguments) {
  return arguments.size() > MAX_ARGUMENT_BYTES ? std::string_view{} : arguments;
}

std::string command_from_wire(std::string_view literal) {
  if (auto name = decode_json_string(literal)) return *std::move(name);
  return unicode::to_scalar_value_string(literal);
}

std::string refusal_text(std::string_view command) {
  std::string text = "Command ";
  text += command;
  text += " not allowed by ACL";
  return text;
}

}  // namespace shell::protocol
