#include <gtest/gtest.h>

#include "exportordner/exportordner.h"
#include "exportordner/text.h"

namespace {

using exportordner::Path;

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
    EXPECT_EQ(exportordner::path_to_text(Path(std::string(c.bytes))), c.text) << c.bytes;
    EXPECT_EQ(exportordner::valid_utf8(c.bytes), c.bytes == c.text) << c.bytes;
  }
}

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
      {Path("/daten/Gr\xFC\xDF"), "Export-Ordner: Gr\uFFFD\uFFFD \u2026"},
  };
  for (auto& c : cases)
    EXPECT_EQ(exportordner::eintragstext(c.ordner), c.label) << (c.ordner ? *c.ordner : "none");
}

}  // namespace
