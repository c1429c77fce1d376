/*
 * Checks, through tables of cases, how paths turn into UTF-8 text and how the label for an
 * optional folder is built from them. The conversion cases differ by platform because native paths
 * hold wide characters on Windows and bytes elsewhere. The label cases run on both, with extra
 * rows for each platform's separators and invalid units.
 */
#include <gtest/gtest.h>

#include "exportordner/intern.h"
#include "platform/path_text.h"
#include "unicode/codec.h"

namespace {

using exportordner::Path;

#ifdef _WIN32
// Windows paths are UTF-16: what is not valid there is an unpaired surrogate.
TEST(PathToText, UnpairedSurrogatesBecomeReplacementCharacters) {
  struct Case {
    std::wstring path;
    std::string_view text;
  } cases[] = {
      {L"C:\\Users\\anna\\Kunden", "C:\\Users\\anna\\Kunden"},
      {L"D:\\M\u00fcller\\\u20ac", "D:\\M\xC3\xBCller\\\xE2\x82\xAC"},
      {L"D:\\\U0001F600", "D:\\\xF0\x9F\x98\x80"},
      {{L'a', wchar_t(0xD800), L'b'},
       "a\xEF\xBF\xBD"
       "b"},
      {{L'a', wchar_t(0xDFFF)}, "a\xEF\xBF\xBD"},
      {{wchar_t(0xDC00), wchar_t(0xD800)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (auto& c : cases) EXPECT_EQ(platform::path_to_text(Path(c.path)), c.text) << c.text;
  // Text becomes the path it names, not the ANSI code page's reading of its bytes.
  EXPECT_EQ(platform::path_from_text("D:\\M\xC3\xBCller").native(), L"D:\\M\u00fcller");
}
#else
// A truncated but well-begun sequence such as E2 82 collapses into one U+FFFD. In ED A0 80, A0 may
// not follow ED, so each of the three bytes gets its own.
TEST(PathToText, InvalidBytesBecomeReplacementCharacters) {
  struct Case {
    std::string_view bytes, text;
  } cases[] = {
      {"/home/anna/Kunden", "/home/anna/Kunden"},
      {"/M\xC3\xBCller/\xE2\x82\xAC", "/M\xC3\xBCller/\xE2\x82\xAC"},
      {"/M\xFCller", "/M\xEF\xBF\xBDller"},                      // Latin-1 umlaut
      {"\xE2\x82", "\xEF\xBF\xBD"},                              // truncated: one maximal subpart
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // an encoded surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // > U+10FFFF
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(platform::path_to_text(Path(std::string(c.bytes))), c.text) << c.bytes;
    // Validity needs no column of its own: a row is valid UTF-8 exactly when conversion leaves its
    // bytes unchanged.
    EXPECT_EQ(unicode::is_valid_utf8(c.bytes), c.bytes == c.text) << c.bytes;
  }
}
#endif

// A trailing separator must not hide the folder's name, although filename() is empty there.
// "/daten/.." leads back to the root, which has no name to show, so it falls back like
// std::nullopt.
TEST(Eintragstext, ShowsTheLastComponentOrDownloads) {
  struct Case {
    std::optional<Path> ordner;
    std::string_view label;
  } cases[] = {
      {std::nullopt, "Export-Ordner: Downloads \u2026"},
      {Path("/daten/Export/Kunden"), "Export-Ordner: Kunden \u2026"},
      {Path("/daten/Export/Kunden/"), "Export-Ordner: Kunden \u2026"},
      {Path("/"), "Export-Ordner: Downloads \u2026"},
      {Path("/daten/.."), "Export-Ordner: Downloads \u2026"},
      {Path("relativ"), "Export-Ordner: relativ \u2026"},
#ifdef _WIN32
      {Path(L"D:\\Export\\Kunden"), "Export-Ordner: Kunden \u2026"},
      {Path(L"D:\\Export\\Kunden\\"), "Export-Ordner: Kunden \u2026"},
      {Path(L"D:\\"), "Export-Ordner: Downloads \u2026"},
      {Path(L"\\\\nas\\Export\\Gr\u00fc\u00df"), "Export-Ordner: Gr\u00fc\u00df \u2026"},
      {Path(std::wstring{L'D', L':', L'\\', L'G', L'r', wchar_t(0xD800)}),
       "Export-Ordner: Gr\uFFFD \u2026"},
#else
      {Path("/daten/Gr\xFC\xDF"), "Export-Ordner: Gr\uFFFD\uFFFD \u2026"},
#endif
  };
  for (auto& c : cases)
    EXPECT_EQ(exportordner::eintragstext(c.ordner), c.label)
        << (c.ordner ? platform::path_to_text(*c.ordner) : "none");
}

}  // namespace
