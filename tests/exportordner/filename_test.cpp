#include "exportordner/filename.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using exportordner::FileNameRules;
using exportordner::safe_file_name;

std::string mal(std::string_view teil, int n, std::string_view vorne = "") {
  std::string s(vorne);
  for (int i = 0; i < n; ++i) s += teil;
  return s;
}

#ifndef _WIN32
TEST(SafeFileName, LinuxTable) {
  struct Case {
    std::string vorschlag;
    std::string erwartet;
  } cases[] = {
      {"Bericht.pdf", "Bericht.pdf"},
      {"/tmp/a/Bericht.pdf", "Bericht.pdf"},
      {"../../etc/passwd", "passwd"},
      {"C:\\Bericht.pdf", "C:\\Bericht.pdf"},  // no separator here
      {"ordner/", "export"},
      {"", "export"},
      {".", "export"},
      {"..", "export"},
      {"a/..", "export"},
      {"...", "..."},
      {".profile", ".profile"},
      {"Gr\xFC\xDF.txt", "Gr\uFFFD\uFFFD.txt"},
      {std::string("a\0b.txt", 7), "a_b.txt"},
      // At the limit of 255 bytes nothing changes; beyond it the stem is cut, the
      // extension kept, between characters.
      {mal("L", 251) + ".csv", mal("L", 251) + ".csv"},
      {mal("L", 300) + ".csv", mal("L", 251) + ".csv"},
      {mal("\u00e4", 150) + ".pdf", mal("\u00e4", 125) + ".pdf"},
      {mal("\U0001F600", 70) + ".txt", mal("\U0001F600", 62) + ".txt"},
      {mal("p", 300) + ".tar.gz", mal("p", 252) + ".gz"},
      // No extension to keep, or one that leaves no room: the end is cut.
      {mal("p", 300, "."), mal("p", 254, ".")},
      {mal("x", 300, "a."), mal("x", 253, "a.")},
      {mal("\u00e4", 200), mal("\u00e4", 127)},
  };
  for (auto& c : cases) {
    std::string name = safe_file_name(c.vorschlag);
    EXPECT_EQ(name, c.erwartet) << c.vorschlag;
    EXPECT_LE(name.size(), 255u) << c.vorschlag;
  }
}
#endif

std::size_t utf16_einheiten(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;  // a start byte
  for (unsigned char c : text) n += c >= 0xF0 ? 1 : 0;           // a surrogate pair
  return n;
}

// Windows' rules on every platform, so that a download never fails for its name there.
TEST(SafeFileName, WindowsTable) {
  struct Case {
    std::string vorschlag;
    std::string erwartet;
  } cases[] = {
      {"Bericht.pdf", "Bericht.pdf"},
      {"C:\\Users\\anna\\Bericht.pdf", "Bericht.pdf"},
      {"/tmp/a/Bericht.pdf", "Bericht.pdf"},
      {"..\\..\\Windows\\win.ini", "win.ini"},
      {"a<b>c:d\"e|f?g*h.txt", "a_b_c_d_e_f_g_h.txt"},
      {"Tab\there.txt", "Tab_here.txt"},
      {std::string("a\0b.txt", 7), "a_b.txt"},
      // Device names, whatever their case and extension, also with blanks before the dot.
      {"CON", "_CON"},
      {"aux.txt", "_aux.txt"},
      {"Nul.tar.gz", "_Nul.tar.gz"},
      {"com1.log", "_com1.log"},
      {"LPT9", "_LPT9"},
      {"COM\u00B9.txt", "_COM\u00B9.txt"},
      {"prn .txt", "_prn .txt"},
      {"CONIN$", "_CONIN$"},
      // Not device names.
      {"COM0.txt", "COM0.txt"},
      {"COM10", "COM10"},
      {"console.txt", "console.txt"},
      {"CON-Liste.txt", "CON-Liste.txt"},
      // A dot or blank at the end would be dropped by Windows.
      {"Bericht.", "Bericht"},
      {"Bericht . .", "Bericht"},
      {"Bericht.pdf ", "Bericht.pdf"},
      {". .", "export"},
      {"", "export"},
      {"ordner\\", "export"},
      {"Gr\xFC\xDF.txt", "Gr\uFFFD\uFFFD.txt"},
      // 255 UTF-16 units, not bytes: 250 umlauts and ".pdf" fit; a character outside the
      // BMP takes two.
      {mal("\u00e4", 251) + ".pdf", mal("\u00e4", 251) + ".pdf"},
      {mal("\u00e4", 300) + ".pdf", mal("\u00e4", 251) + ".pdf"},
      {mal("\U0001F600", 200) + ".txt", mal("\U0001F600", 125) + ".txt"},
      // Only the end of the whole name matters: a blank before the extension stays.
      {mal("x", 250) + " y.txt", mal("x", 250) + " .txt"},
  };
  for (auto& c : cases) {
    std::string name = safe_file_name(c.vorschlag, exportordner::windows_file_name_rules());
    EXPECT_EQ(name, c.erwartet) << c.vorschlag;
    EXPECT_LE(utf16_einheiten(name), 255u) << c.vorschlag;
  }
}

// Another platform states other rules; the neutral code counts in its units and applies
// its separators, characters and reserved names.
TEST(SafeFileName, RulesOfAnotherPlatform) {
  const FileNameRules utf16_zehn{
      10,
      [](char32_t c) -> std::size_t { return c > 0xFFFF ? 2 : 1; },
      [](char32_t c) { return c == U'/' || c == U'\\'; },
      [](char32_t c) { return c >= 0x20 && c != U':'; },
      [](std::string_view name) { return name.starts_with("CON"); },
      [](char32_t c) { return c != U'.' && c != U' '; },
  };
  struct Case {
    std::string vorschlag;
    std::string erwartet;
  } cases[] = {
      {"a\\b\\Bericht.txt", "Berich.txt"},
      {"x:y\t.txt", "x_y_.txt"},
      {"CON.txt", "_CON.txt"},
      {mal("\u00e4", 8) + ".txt", mal("\u00e4", 6) + ".txt"},
      {mal("\U0001F600", 5) + ".txt", mal("\U0001F600", 3) + ".txt"},
      {mal("\U0001F600", 6), mal("\U0001F600", 5)},
      {"C:\\", "export"},
      {"Bericht. . ", "Bericht"},
      {"...", "export"},
      // A cut that ends in a character that may not end a name.
      {"abcdefghi jk", "abcdefghi"},
  };
  for (auto& c : cases)
    EXPECT_EQ(safe_file_name(c.vorschlag, utf16_zehn), c.erwartet) << c.vorschlag;
}

}  // namespace
