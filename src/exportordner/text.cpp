#include "exportordner/text.h"

#include <cstdint>

#include "platform/path_text.h"

namespace exportordner {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Decodes one scalar value at bytes[i]. Returns the length consumed and sets cp, or
// returns the length of the maximal invalid subsequence (at least 1) and sets cp to -1.
std::size_t decode_one(std::string_view bytes, std::size_t i, std::int32_t& cp) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  unsigned char lead = b(i);
  if (lead < 0x80) {
    cp = lead;
    return 1;
  }
  std::size_t needed;
  std::int32_t value;
  unsigned char lower = 0x80, upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;  // no surrogates
    needed = 2;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
    needed = 3;
    value = lead & 0x07;
  } else {
    cp = -1;
    return 1;
  }
  std::size_t k = 1;
  for (; k <= needed; ++k) {
    if (i + k >= bytes.size()) break;
    unsigned char c = b(i + k);
    if (c < lower || c > upper) break;
    lower = 0x80;
    upper = 0xBF;
    value = (value << 6) | (c & 0x3F);
  }
  if (k <= needed) {
    cp = -1;
    return k;
  }
  cp = value;
  return needed + 1;
}

bool is_white_space(std::int32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    std::int32_t cp;
    std::size_t n = decode_one(bytes, i, cp);
    if (cp < 0)
      out += kReplacement;
    else
      out.append(bytes.substr(i, n));
    i += n;
  }
  return out;
}

bool valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    std::int32_t cp;
    i += decode_one(bytes, i, cp);
    if (cp < 0) return false;
  }
  return true;
}

std::string path_to_text(const std::filesystem::path& path) {
#ifdef _WIN32
  return platform::path_to_text(path);
#else
  return utf8_lossy(path.native());
#endif
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::int32_t cp;
    std::size_t n = decode_one(text, begin, cp);
    if (!is_white_space(cp)) break;
    begin += n;
  }
  // Scan forward and remember where the last non-white-space character ended: UTF-8 is not
  // safely decoded backwards without repeating the validation.
  std::size_t end = begin;
  for (std::size_t i = begin; i < text.size();) {
    std::int32_t cp;
    std::size_t n = decode_one(text, i, cp);
    i += n;
    if (!is_white_space(cp)) end = i;
  }
  return text.substr(begin, end - begin);
}

std::optional<std::filesystem::path> last_component(const std::filesystem::path& path) {
  auto name = path.filename();
  // A trailing separator leaves an empty file name; the folder is then the one before it.
  if (name.empty() && path.has_relative_path()) name = path.parent_path().filename();
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

}  // namespace exportordner
