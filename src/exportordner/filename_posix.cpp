// File names on Linux: up to 255 bytes, any byte but "/" and NUL.
#include "exportordner/filename.h"

namespace exportordner {

namespace {

std::size_t utf8_bytes(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

bool is_slash(char32_t c) {
  return c == U'/';
}

// A NUL would end the name early in every system call.
bool not_nul(char32_t c) {
  return c != 0;
}

}  // namespace

const FileNameRules& platform_file_name_rules() {
  static const FileNameRules rules{255, &utf8_bytes, &is_slash, &not_nul, nullptr};
  return rules;
}

}  // namespace exportordner
