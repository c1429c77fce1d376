// File names on Windows: up to 255 UTF-16 code units; none of <>:"/\|?* nor a control
// character; no device name (CON, aux.txt, com1.tar.gz: any letter case, with any
// extension); no dot or blank at the end, which Windows would silently drop.
// https://learn.microsoft.com/windows/win32/fileio/naming-a-file
// Neutral code, built on every platform so that the rules are tested everywhere; on Windows
// they are the platform's rules.
#include <array>

#include "exportordner/filename.h"

namespace exportordner {

namespace {

std::size_t utf16_units(char32_t c) {
  return c >= 0x10000 ? 2 : 1;
}

bool is_slash_or_backslash(char32_t c) {
  return c == U'/' || c == U'\\';
}

bool allowed_in_windows_name(char32_t c) {
  if (c < 0x20) return false;
  switch (c) {
    case U'<':
    case U'>':
    case U':':
    case U'"':
    case U'|':
    case U'?':
    case U'*':
      return false;
    default:
      return true;
  }
}

char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equals_ignoring_case(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (ascii_upper(text[i]) != upper[i]) return false;
  return true;
}

// Windows takes a device name for the device, whatever follows its first dot, and also with
// blanks before that dot.
bool is_device_name(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  static constexpr std::array<std::string_view, 6> plain = {"CON", "PRN",    "AUX",
                                                            "NUL", "CONIN$", "CONOUT$"};
  for (std::string_view device : plain)
    if (equals_ignoring_case(base, device)) return true;
  // COM1 to COM9 and LPT1 to LPT9, and with the superscript digits ¹ ² ³ as well.
  for (std::string_view port : {"COM", "LPT"}) {
    if (base.size() < 4 || !equals_ignoring_case(base.substr(0, 3), port)) continue;
    std::string_view digit = base.substr(3);
    if (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') return true;
    if (digit == "\u00B9" || digit == "\u00B2" || digit == "\u00B3") return true;
  }
  return false;
}

bool may_end_windows_name(char32_t c) {
  return c != U'.' && c != U' ';
}

}  // namespace

const FileNameRules& windows_file_name_rules() {
  static const FileNameRules rules{255,
                                   &utf16_units,
                                   &is_slash_or_backslash,
                                   &allowed_in_windows_name,
                                   &is_device_name,
                                   &may_end_windows_name};
  return rules;
}

#ifdef _WIN32
const FileNameRules& platform_file_name_rules() {
  return windows_file_name_rules();
}
#endif

}  // namespace exportordner
