// What the keys and buttons of a browser do to the view, as the shell offers them on every
// platform: reload (F5, Ctrl+R), the zoom (Ctrl+Plus, Ctrl+Minus, Ctrl+0) in the steps of
// the Windows engine, so that the two platforms zoom alike, find in the page (Ctrl+F),
// print (Ctrl+P), back and forward (Alt+Left, Alt+Right, the keyboard's and the mouse's
// back and forward buttons) and the developer tools (F12).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

enum class ViewAction {
  Reload,
  ZoomIn,
  ZoomOut,
  ZoomReset,
  DeveloperTools,
  Find,
  Print,
  Back,
  Forward
};

// A key as the table names it. A backend maps its platform's codes onto these, both keys
// of a pair onto one (Plus and the keypad's Add, the row's 0 and the keypad's).
enum class ViewKey {
  F5,
  F12,
  R,
  F,
  P,
  Plus,
  Minus,
  Zero,
  Left,
  Right,
  BrowserBack,
  BrowserForward
};

struct KeyPress {
  ViewKey key;
  bool control = false;
  bool shift = false;
  bool alt = false;
  bool other = false;  // any further modifier (Super, Meta): no browser key has one
};

// The action of a key, when it has one.
std::optional<ViewAction> view_action(const KeyPress& press);

// A zoom action's direction for zoom_after(): up (+1), down (-1), or back to the page's
// own size (0); none for any other action.
std::optional<int> zoom_direction(ViewAction action);

// The zoom factors a step goes through, smallest first; 1 is the page's own size.
std::span<const double> zoom_steps();

// The factor after one step up (+1) or down (-1) from `current`, which need not be one of
// the steps; any other direction gives 1. At either end the factor stays.
double zoom_after(double current, int direction);

// What users read of the find bar, in the application's words; the defaults are plain
// English, for an application that words nothing itself.
struct FindBarTexts {
  std::string placeholder = "Find in page";
  std::string previous = "Previous match";
  std::string next = "Next match";
  std::string not_found = "Not found";
  std::string matches = "{} matches";  // "{}" is the number
};

// The find bar's count, from `texts.matches`.
std::string find_matches_text(const FindBarTexts& texts, unsigned count);

// The spelling dictionaries for the user's languages, most preferred first, from the
// system's list of locale names in its order ("de_AT.UTF-8", "de_AT", "de", "C"): each as
// language and territory ("de_AT"; a bare language in its main territory, "de" as
// "de_DE"), without codeset or modifier, each once, and English last where the list has
// none, since the web's words are often English. "C" and "POSIX" name no language.
std::vector<std::string> spelling_languages(std::span<const std::string> locale_names);

}  // namespace shell
