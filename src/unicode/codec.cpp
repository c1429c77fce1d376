#include "unicode/codec.h"

#include <cstdint>
#include <cstring>

namespace unicode {

DecodedCodePoint decode_utf8(std::string_view bytes, std::size_t offset) {
  const auto byte = static_cast<unsigned char>(bytes[offset]);
  if (byte < 0x80) return {byte, 1, false};
  // UTF-8 bytes needed, lower and upper boundary of the next byte, and the code point so far.
  int bytes_needed = 0;
  unsigned char lower_boundary = 0x80, upper_boundary = 0xBF;
  char32_t code_point = 0;
  if (byte >= 0xC2 && byte <= 0xDF) {
    bytes_needed = 1;
    code_point = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    if (byte == 0xE0) lower_boundary = 0xA0;
    if (byte == 0xED) upper_boundary = 0x9F;
    bytes_needed = 2;
    code_point = byte & 0xF;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    if (byte == 0xF0) lower_boundary = 0x90;
    if (byte == 0xF4) upper_boundary = 0x8F;
    bytes_needed = 3;
    code_point = byte & 0x7;
  } else {
    return {kReplacementCharacter, 1, true};
  }
  std::size_t next = offset + 1;
  for (int seen = 0; seen < bytes_needed; ++seen, ++next) {
    // A byte outside the boundaries ends the error before it: it starts the next read.
    if (next == bytes.size()) return {kReplacementCharacter, next - offset, true};
    const auto continuation = static_cast<unsigned char>(bytes[next]);
    if (continuation < lower_boundary || continuation > upper_boundary)
      return {kReplacementCharacter, next - offset, true};
    lower_boundary = 0x80;
    upper_boundary = 0xBF;
    code_point = (code_point << 6) | (continuation & 0x3F);
  }
  return {code_point, next - offset, false};
}

namespace {

// Offset of the first byte where decode_utf8 would report an error, or bytes.size(). The
// same boundaries as the decoder, checked in place; ASCII eight bytes at a time.
std::size_t first_error(std::string_view bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  auto continuation = [&](std::size_t at, unsigned char lower = 0x80, unsigned char upper = 0xBF) {
    return at < n && s[at] >= lower && s[at] <= upper;
  };
  std::size_t i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, s + i, 8);
      if (!(word & 0x8080808080808080u)) {
        i += 8;
        continue;
      }
    }
    const unsigned char byte = s[i];
    if (byte < 0x80) {
      ++i;
    } else if (byte >= 0xC2 && byte <= 0xDF) {
      if (!continuation(i + 1)) return i;
      i += 2;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      if (!continuation(i + 1, byte == 0xE0 ? 0xA0 : 0x80, byte == 0xED ? 0x9F : 0xBF) ||
          !continuation(i + 2)) {
        return i;
      }
      i += 3;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      if (!continuation(i + 1, byte == 0xF0 ? 0x90 : 0x80, byte == 0xF4 ? 0x8F : 0xBF) ||
          !continuation(i + 2) || !continuation(i + 3)) {
        return i;
      }
      i += 4;
    } else {
      return i;
    }
  }
  return n;
}

}  // namespace

void append_utf8(std::string& output, char32_t code_point) {
  if ((code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF)
    code_point = kReplacementCharacter;
  if (code_point < 0x80) {
    output.push_back(static_cast<char>(code_point));
    return;
  }
  // Steps 3 and 4: the count of continuation bytes and the lead byte's offset.
  int count;
  unsigned offset;
  if (code_point <= 0x7FF) {
    count = 1;
    offset = 0xC0;
  } else if (code_point <= 0xFFFF) {
    count = 2;
    offset = 0xE0;
  } else {
    count = 3;
    offset = 0xF0;
  }
  output.push_back(static_cast<char>((code_point >> (6 * count)) + offset));
  while (count > 0) {
    const char32_t temp = code_point >> (6 * (count - 1));
    output.push_back(static_cast<char>(0x80 | (temp & 0x3F)));
    --count;
  }
}

bool is_valid_utf8(std::string_view bytes) {
  return first_error(bytes) == bytes.size();
}

std::string_view to_scalar_value_string(std::string_view input, std::string& storage) {
  // Up to the first error the output is the input, so it is only copied from there on.
  std::size_t i = first_error(input);
  if (i == input.size()) return input;
  storage.assign(input.substr(0, i));
  while (i < input.size()) {
    const DecodedCodePoint decoded = decode_utf8(input, i);
    if (decoded.is_error) {
      storage.append("\xEF\xBF\xBD");
    } else {
      storage.append(input.substr(i, decoded.length));
    }
    i += decoded.length;
  }
  return storage;
}

std::string to_scalar_value_string(std::string_view input) {
  std::string storage;
  const std::string_view result = to_scalar_value_string(input, storage);
  if (result.data() == storage.data()) return storage;
  return std::string(result);
}

std::string utf16_to_utf8(std::u16string_view text) {
  auto is_high_surrogate = [](char16_t u) { return u >= 0xD800 && u <= 0xDBFF; };
  auto is_low_surrogate = [](char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (is_high_surrogate(u) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
      append_utf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else {
      // append_utf8 writes a lone surrogate as U+FFFD.
      append_utf8(out, u);
    }
  }
  return out;
}

}  // namespace unicode
