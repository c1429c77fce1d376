/*
 * Decodes UTF-8 one code point at a time, and builds on that a validity check and a conversion
 * that puts U+FFFD in place of each ill-formed sequence. Both loops advance by the decoded length,
 * which is at least 1 even on an error, so they terminate. No state is kept between calls.
 */
#include "url/unicode.h"

#include <cstdint>
#include <cstring>

namespace url {

// The offset must be less than the size of bytes, as the first byte is read unchecked.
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
    // The narrowed second-byte ranges refuse overlong forms (E0, F0), surrogates (ED) and values
    // above U+10FFFF (F4). ED A0 80 thus gives three errors of length 1.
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
    // Only the second byte has a special range.
    lower_boundary = 0x80;
    upper_boundary = 0xBF;
    code_point = (code_point << 6) | (continuation & 0x3F);
  }
  return {code_point, next - offset, false};
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const DecodedCodePoint decoded = decode_utf8(bytes, i);
    if (decoded.is_error) return false;
    i += decoded.length;
  }
  return true;
}

// The result views input if it was well-formed, even though storage may have been filled;
// otherwise it views storage, which must outlive it.
std::string_view to_scalar_value_string(std::string_view input, std::string& storage) {
  std::size_t i = 0;
  // Eight bytes at a time while no byte has its high bit set.
  for (std::uint64_t word; i + 8 <= input.size(); i += 8) {
    std::memcpy(&word, input.data() + i, 8);
    // Leaves i at this word, so the byte loop finds the exact non-ASCII byte.
    if (word & 0x8080808080808080u) break;
  }
  while (i < input.size() && static_cast<unsigned char>(input[i]) < 0x80) ++i;
  if (i == input.size()) return input;

  storage.assign(input.substr(0, i));
  bool changed = false;
  while (i < input.size()) {
    const DecodedCodePoint decoded = decode_utf8(input, i);
    if (decoded.is_error) {
      storage.append("\xEF\xBF\xBD");
      changed = true;
    } else {
      storage.append(input.substr(i, decoded.length));
    }
    i += decoded.length;
  }
  return changed ? std::string_view(storage) : input;
}

std::string to_scalar_value_string(std::string_view input) {
  std::string storage;
  const std::string_view result = to_scalar_value_string(input, storage);
  // Equal pointers mean the text was repaired into storage.
  if (result.data() == storage.data()) return storage;
  return std::string(result);
}

}  // namespace url
