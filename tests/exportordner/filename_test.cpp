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
