/*
 * Maps key presses to browser actions, steps a zoom factor, fills the match count into a text and
 * derives language codes with a territory from locale names. The functions share only constant
 * tables and keep no state, so the caller passes in the current zoom factor. zoom_direction turns
 * a zoom action from view_action into the direction that zoom_after takes.
 */
#include "shell/view_keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <ranges>

namespace shell {

namespace {

// One browser key: the key, the modifiers it needs, and whether Shift may be held too
// (Plus needs it on many layouts, and Ctrl+Shift+R is the reload people know).
struct Binding {
  ViewKey key;
  bool control;
  bool alt;
  bool any_shift;
  ViewAction action;
};

constexpr std::array<Binding, 12> kBindings = {{
    {ViewKey::F5, false, false, false, ViewAction::Reload},
    {ViewKey::R, true, false, true, ViewAction::Reload},
    {ViewKey::Plus, true, false, true, ViewAction::ZoomIn},
    {ViewKey::Minus, true, false, true, ViewAction::ZoomOut},
    {ViewKey::Zero, true, false, true, ViewAction::ZoomReset},
    {ViewKey::F12, false, false, false, ViewAction::DeveloperTools},
    {ViewKey::F, true, false, false, ViewAction::Find},
    {ViewKey::P, true, false, false, ViewAction::Print},
    {ViewKey::Left, false, true, false, ViewAction::Back},
    {ViewKey::Right, false, true, false, ViewAction::Forward},
    {ViewKey::BrowserBack, false, false, false, ViewAction::Back},
    {ViewKey::BrowserForward, false, false, false, ViewAction::Forward},
}};

// Must stay ascending: zoom_after takes the first step beyond the current factor, searching from
// either end.
constexpr std::array<double, 17> kSteps = {0.25, 0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                           1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0, 5.0};
// Factors closer than this count as the same step (a factor read back from an engine may
// not be the one set, to the last bit).
constexpr double kSame = 0.001;

// Languages whose main territory is not the language's code in capitals.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kTerritories = {{
    {"ca", "ES"},
    {"cs", "CZ"},
    {"da", "DK"},
    {"el", "GR"},
    {"en", "US"},
    {"nb", "NO"},
    {"sv", "SE"},
    {"uk", "UA"},
}};

}  // namespace

std::optional<ViewAction> view_action(const KeyPress& press) {
  if (press.other) return std::nullopt;
  // Control and Alt must match exactly, held or not, so Ctrl+Alt+R finds no binding; Shift alone
  // can be ignored.
  for (const Binding& binding : kBindings)
    if (binding.key == press.key && binding.control == press.control && binding.alt == press.alt &&
        (binding.any_shift || !press.shift))
      return binding.action;
  return std::nullopt;
}

std::optional<int> zoom_direction(ViewAction action) {
  switch (action) {
    case ViewAction::ZoomIn:
      return +1;
    case ViewAction::ZoomOut:
      return -1;
    case ViewAction::ZoomReset:
      // Zero is an answer of its own, the reset, while nullopt means the action does not zoom.
      return 0;
    default:
      return std::nullopt;
  }
}

std::span<const double> zoom_steps() {
  return kSteps;
}

// A factor between steps moves to its neighbour: 0.6 goes up to 0.67 or down to 0.5. With kSame,
// 1.0995 counts as 1.1 and goes up to 1.25.
double zoom_after(double current, int direction) {
  if (direction > 0) {
    for (double step : kSteps)
      if (step > current + kSame) return step;
    // No step lies beyond: 4.9995 still becomes 5.0, while 6.0 stays as it is, so zooming in never
    // shrinks the page.
    return kSteps.back() > current ? kSteps.back() : current;
  }
  if (direction < 0) {
    for (double step : std::views::reverse(kSteps))
      if (step < current - kSame) return step;
    return kSteps.front() < current ? kSteps.front() : current;
  }
  return 1.0;
}

std::string find_matches_text(const FindBarTexts& texts, unsigned count) {
  std::string text = texts.matches;
  // Only the first "{}" is replaced; a text without one is returned unchanged.
  if (auto at = text.find("{}"); at != std::string::npos)
    text.replace(at, 2, std::to_string(count));
  return text;
}

// Keeps the order of the names and drops duplicates: "de_DE.UTF-8" and "de" together give one
// "de_DE", and "sv" gives "sv_SE".
std::vector<std::string> spelling_languages(std::span<const std::string> locale_names) {
  std::vector<std::string> languages;
  auto add = [&](std::string language) {
    if (std::ranges::find(languages, language) == languages.end())
      languages.push_back(std::move(language));
  };
  for (const std::string& name : locale_names) {
    std::string_view tag = name;
    tag = tag.substr(0, tag.find_first_of(".@"));
    std::string_view language = tag.substr(0, tag.find('_'));
    // A hyphenated name such as "en-US" is skipped too, since only an underscore ends the language
    // part.
    if (language.empty() || language == "C" || language == "POSIX" ||
        !std::ranges::all_of(language, [](char c) { return c >= 'a' && c <= 'z'; }))
      continue;
    if (tag.size() > language.size()) {
      add(std::string(tag));
      continue;
    }
    std::string territory;
    for (auto [code, main] : kTerritories)
      if (code == language) territory = main;
    if (territory.empty())
      for (char c : language) territory += static_cast<char>(std::toupper(c));
    add(std::string(language) + "_" + territory);
  }
  // Any English variant, such as "en_GB", is enough; otherwise "en_US" goes last, so even empty
  // input gives one language.
  if (std::ranges::none_of(languages, [](const std::string& l) { return l.starts_with("en_"); }))
    add("en_US");
  return languages;
}

}  // namespace shell
