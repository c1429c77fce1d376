#include "shell/protocol.h"

#include <cstdint>
#include <optional>

namespace shell::protocol {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

bool is_surrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

void append_utf8(std::string& out, char32_t c) {
  if (is_surrogate(c) || c > 0x10FFFF) c = REPLACEMENT;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// One scalar value from UTF-8 at `i`, moving `i` past it; an ill-formed sequence gives
// U+FFFD for its maximal subpart, as the Encoding Standard's UTF-8 decoder does.
char32_t next_utf8(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i++);
  if (lead < 0x80) return lead;
  std::size_t needed;
  char32_t c;
  unsigned char lower = 0x80, upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
    needed = 2;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
    needed = 3;
    c = lead & 0x07;
  } else {
    return REPLACEMENT;
  }
  for (; needed > 0; --needed) {
    if (i == text.size() || byte(i) < lower || byte(i) > upper) return REPLACEMENT;
    c = (c << 6) | (byte(i++) & 0x3F);
    lower = 0x80;
    upper = 0xBF;
  }
  return c;
}

std::string utf8_lossy(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) append_utf8(out, next_utf8(text, i));
  return out;
}

std::optional<char32_t> hex4(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  char32_t value = 0;
  for (std::size_t k = at; k < at + 4; ++k) {
    char h = text[k];
    value <<= 4;
    if (h >= '0' && h <= '9')
      value |= static_cast<char32_t>(h - '0');
    else if (h >= 'a' && h <= 'f')
      value |= static_cast<char32_t>(h - 'a' + 10);
    else if (h >= 'A' && h <= 'F')
      value |= static_cast<char32_t>(h - 'A' + 10);
    else
      return std::nullopt;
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
      append_utf8(out, next_utf8(body, i));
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
        append_utf8(out, 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
        i += 6;
        continue;
      }
    }
    append_utf8(out, *unit);  // a lone surrogate becomes U+FFFD here
  }
  return out;
}

}  // namespace

std::string_view arguments_to_carry(std::string_view arguments) {
  return arguments.size() > MAX_ARGUMENT_BYTES ? std::string_view{} : arguments;
}

std::string command_from_wire(std::string_view literal) {
  if (auto name = decode_json_string(literal)) return *std::move(name);
  return utf8_lossy(literal);
}

std::string refusal_text(std::string_view command) {
  std::string text = "Command ";
  text += command;
  text += " not allowed by ACL";
  return text;
}

}  // namespace shell::protocol
