/*
 * Checks the conversions between UTF-8 text and the system's UTF-16 or path types, mostly with
 * tables of input and expected output. The path tests build their paths with path_from_text and
 * read the result with path_to_text, so an error in either conversion shows up there as well.
 * Input that is not valid UTF-16 must turn into replacement characters instead of failing.
 */
#include <gtest/gtest.h>

#include "platform/path_text.h"
#include "platform/text.h"

namespace {

TEST(Utf16, UnpairedSurrogatesBecomeReplacementCharacters) {
  struct Case {
    std::u16string text;
    std::string utf8;
  };
  // Lone surrogates are given as single units, since a literal cannot name them. In the last row
  // the first 0xD83D finds no partner and is replaced, while the second joins 0xDCC1: 0x10000 +
  // (0x3D << 10) + 0xC1 = 0x1F4C1. The split literal "b" keeps the b from being read as a further
  // hex digit.
  const Case cases[] = {
      {u"", ""},
      {u"Kunden", "Kunden"},
      {u"Bericht \u00fc\u20ac", "Bericht \xC3\xBC\xE2\x82\xAC"},
      {u"\U0001F4C1", "\xF0\x9F\x93\x81"},
      {{u'a', char16_t(0xD800), u'b'},
       "a\xEF\xBF\xBD"
       "b"},
      {{u'a', char16_t(0xDC00)}, "a\xEF\xBF\xBD"},
      {{char16_t(0xD83D)}, "\xEF\xBF\xBD"},
      // A low surrogate before its high one pairs with nothing: two replacements.
      {{char16_t(0xDC01), char16_t(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDCC1)}, "\xEF\xBF\xBD\xF0\x9F\x93\x81"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::utf16_to_utf8(c.text), c.utf8);
}

TEST(PathText, LastComponent) {
  struct Case {
    std::string path;
    // No value where the path ends in no real name: a root, an empty path, "." or "..". A trailing
    // separator does not count, so "/home/anna/Export/" still gives "Export".
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"/home/anna/Export", "Export"},
      {"/home/anna/Export/", "Export"},
      {"Export", "Export"},
      {"/", std::nullopt},
      {"", std::nullopt},
      {"/home/anna/..", std::nullopt},
      {"/home/anna/.", std::nullopt},
#ifdef _WIN32
      {R"(D:\Export\Kunden)", "Kunden"},
      {R"(D:\Export\Kunden\)", "Kunden"},
      {"D:/Export/Kunden", "Kunden"},
      {R"(D:\)", std::nullopt},
      {"D:", std::nullopt},
      {R"(D:Kunden)", "Kunden"},
      {R"(\\nas\Export\Kunden)", "Kunden"},
#endif
  };
  for (const Case& c : cases) {
    auto name = platform::last_component(platform::path_from_text(c.path));
    ASSERT_EQ(name.has_value(), c.name.has_value()) << c.path;
    if (name) {
      EXPECT_EQ(platform::path_to_text(*name), *c.name) << c.path;
    }
  }
}

#ifdef _WIN32
TEST(PathText, Utf8RoundTripAndUnpairedSurrogates) {
  for (std::string text : {"C:\\Users\\Jürgen\\Ordner €", "D:\\\xF0\x9F\x93\x81", "relativ\\ß"})
    EXPECT_EQ(platform::path_to_text(platform::path_from_text(text)), text);
  // The UTF-16 really is what the text says, not the ANSI code page's reading of it.
  EXPECT_EQ(platform::path_from_text("J\xC3\xBCrgen").native(), L"J\u00fcrgen");
  std::wstring lone = L"C:\\a";
  // Such a name is possible in a Windows path but has no UTF-8 form, so the way to text loses it
  // and cannot be reversed.
  lone += wchar_t(0xDC00);
  EXPECT_EQ(platform::path_to_text(std::filesystem::path(lone)), "C:\\a\xEF\xBF\xBD");
}
#endif

}  // namespace
