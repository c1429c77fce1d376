/*
 * Runs tables of inputs through the shell's free functions for keys, zoom, spelling languages and
 * the find bar's count, with no window or application behind them. Key presses are built by
 * press() and mapped to an optional action, where an empty result means that the shell leaves the
 * key alone. A zoom action goes on through zoom_direction() into zoom_after(), so the stepping is
 * tested first by itself and then as the end of that chain.
 */
#include "shell/view_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using shell::ViewAction;
using shell::ViewKey;

// Modifiers as letters: c Ctrl, s Shift, a Alt, o any other.
shell::KeyPress press(ViewKey key, std::string_view modifiers) {
  // The flags go in by position as control, shift, alt, other. The order of the letters does not
  // matter: "cs" and "sc" both set the first two and leave the last two false.
  auto has = [&](char m) { return modifiers.find(m) != std::string_view::npos; };
  return {key, has('c'), has('s'), has('a'), has('o')};
}

TEST(ViewAction, Table) {
  struct Case {
    shell::KeyPress press;
    std::optional<ViewAction> action;
  };
  // The modifiers are judged together with the key: Shift turns F5 into nothing yet leaves Ctrl+R
  // a reload, Alt takes Ctrl+0 away, and a modifier outside those three blocks Ctrl+F.
  const Case cases[] = {
      {press(ViewKey::F5, ""), ViewAction::Reload},
      {press(ViewKey::F5, "s"), std::nullopt},
      {press(ViewKey::R, "c"), ViewAction::Reload},
      {press(ViewKey::R, "cs"), ViewAction::Reload},
      {press(ViewKey::R, ""), std::nullopt},
      {press(ViewKey::Plus, "cs"), ViewAction::ZoomIn},
      {press(ViewKey::Minus, "c"), ViewAction::ZoomOut},
      {press(ViewKey::Zero, "c"), ViewAction::ZoomReset},
      {press(ViewKey::Zero, "ca"), std::nullopt},
      {press(ViewKey::F12, ""), ViewAction::DeveloperTools},
      {press(ViewKey::F, "c"), ViewAction::Find},
      // Ctrl+Shift+F and Ctrl+Shift+P are the page's.
      {press(ViewKey::F, "cs"), std::nullopt},
      {press(ViewKey::F, ""), std::nullopt},
      {press(ViewKey::P, "c"), ViewAction::Print},
      {press(ViewKey::P, "cs"), std::nullopt},
      {press(ViewKey::Left, "a"), ViewAction::Back},
      {press(ViewKey::Right, "a"), ViewAction::Forward},
      // A bare or shifted arrow moves the caret; Ctrl+Alt+arrow belongs to the desktop.
      {press(ViewKey::Left, ""), std::nullopt},
      {press(ViewKey::Left, "sa"), std::nullopt},
      {press(ViewKey::Right, "ca"), std::nullopt},
      {press(ViewKey::BrowserBack, ""), ViewAction::Back},
      {press(ViewKey::BrowserForward, ""), ViewAction::Forward},
      {press(ViewKey::F, "co"), std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shell::view_action(c.press), c.action)
        << static_cast<int>(c.press.key) << " ctrl " << c.press.control << " shift "
        << c.press.shift << " alt " << c.press.alt << " other " << c.press.other;
}

TEST(ZoomAfter, StepsOfTheWindowsEngine) {
  struct Case {
    double from;
    int direction;
    double to;
  };
  // A factor between two steps goes to the neighbour in the direction asked: 1.05 gives 1.1
  // upwards and 1.0 downwards. 1.1000001 counts as standing on 1.1, so the next step up is 1.25
  // and rounding noise costs no key press. At 0.25 and 5.0 the factor stays, and one from outside
  // comes back to that end, as 7.0 does to 5.0.
  const Case cases[] = {
      {1.0, +1, 1.1}, {1.0, -1, 0.9},  {1.1, -1, 1.0},  {0.25, -1, 0.25},
      {5.0, +1, 5.0}, {1.05, +1, 1.1}, {1.05, -1, 1.0}, {1.1000001, +1, 1.25},
      {2.0, 0, 1.0},  {7.0, -1, 5.0},  {0.1, +1, 0.25}, {0.67, +1, 0.75},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(shell::zoom_after(c.from, c.direction), c.to) << c.from << " " << c.direction;
}

// The zoom keys step through zoom_after(); Ctrl+0 goes back to 1 from wherever the zoom is,
// also from a factor the last run left.
TEST(ZoomAfter, ByTheZoomKeys) {
  using shell::ViewAction;
  const std::pair<ViewAction, double> cases[] = {
      {ViewAction::ZoomIn, 1.5}, {ViewAction::ZoomOut, 1.1}, {ViewAction::ZoomReset, 1.0}};
  for (auto [action, to] : cases) {
    auto direction = shell::zoom_direction(action);
    // Fatal, because the optional is dereferenced on the next line.
    ASSERT_TRUE(direction) << static_cast<int>(action);
    EXPECT_DOUBLE_EQ(shell::zoom_after(1.25, *direction), to) << static_cast<int>(action);
  }
  // An action that does not zoom must give the empty optional and not 0, because zoom_after()
  // turns direction 0 into a reset to 1.0.
  for (auto action : {ViewAction::Reload, ViewAction::DeveloperTools, ViewAction::Back})
    EXPECT_EQ(shell::zoom_direction(action), std::nullopt) << static_cast<int>(action);
}

TEST(SpellingLanguages, FromTheLocaleNames) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> languages;
  };
  // Codeset and @modifier are cut off, duplicates fold into one, and C and POSIX add nothing. In
  // the second row both de_AT names become one de_AT, the bare de becomes de_DE, and en_US closes
  // the list; where en_US is already there it is not repeated.
  const Case cases[] = {
      {{"de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C"}, {"de_DE", "en_US"}},
      {{"de_AT.UTF-8", "de_AT", "de.UTF-8", "de", "C"}, {"de_AT", "de_DE", "en_US"}},
      // LANGUAGE=de_CH:fr: each in its order, English last.
      {{"de_CH", "de", "fr", "C"}, {"de_CH", "de_DE", "fr_FR", "en_US"}},
      {{"en_GB.UTF-8", "en_GB", "en", "C"}, {"en_GB", "en_US"}},
      {{"en_US.UTF-8", "en_US", "en", "C"}, {"en_US"}},
      {{"sv_SE@euro", "sv", "C"}, {"sv_SE", "en_US"}},
      {{"ca_ES@valencia", "ca", "C"}, {"ca_ES", "en_US"}},
      {{"C.UTF-8", "C"}, {"en_US"}},
      {{"POSIX"}, {"en_US"}},
      {{}, {"en_US"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shell::spelling_languages(c.names), c.languages) << c.names.size();
}

TEST(FindMatchesText, TheCountInTheApplicationsWords) {
  shell::FindBarTexts texts;
  texts.matches = "{} Treffer";
  EXPECT_EQ(shell::find_matches_text(texts, 12), "12 Treffer");
  // Without the {} placeholder the text is used as it stands and the count is left out.
  texts.matches = "Treffer";
  EXPECT_EQ(shell::find_matches_text(texts, 3), "Treffer");
}

}  // namespace
