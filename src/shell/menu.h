// Platform-neutral menu model. The backend realises it natively when it is installed and
// follows label changes of items afterwards.
#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/error.h"

namespace shell {

namespace detail {
struct AppCore;
}

// Entries whose behaviour the platform supplies (closing the window, quitting, clipboard).
enum class StandardItem {
  CloseWindow,
  Quit,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  Minimize,
  Maximize,
};

inline constexpr std::size_t STANDARD_ITEM_COUNT = 10;
static_assert(static_cast<std::size_t>(StandardItem::Maximize) + 1 == STANDARD_ITEM_COUNT);

// The id a standard entry carries in menu events ("close-window", "quit", ...).
std::string_view standard_item_id(StandardItem item);
// The key that chooses a standard entry together with the platform's primary modifier
// (Ctrl), when it has one.
std::optional<char> standard_item_key(StandardItem item);

// What users see of the shell's own menu texts, in the application's words; the defaults
// are plain English, for an application that words nothing itself.
struct MenuTexts {
  // By StandardItem, in the enumeration's order.
  std::array<std::string, STANDARD_ITEM_COUNT> standard_labels{
      "Close Window", "Quit",  "Undo",       "Redo",     "Cut",
      "Copy",         "Paste", "Select All", "Minimize", "Maximize"};
  // The primary modifier as a menu names it beside an entry's key, where the platform
  // writes the key out itself (Win32: "Ctrl+W").
  std::string primary_modifier = "Ctrl";
  // The standard menu's submenus (SUBMENU_FILE ... SUBMENU_HELP, in that order).
  std::array<std::string, 4> submenu_titles{"File", "Edit", "Window", "Help"};
};

// A standard entry's label in the application's words.
const std::string& standard_item_label(const MenuTexts& texts, StandardItem item);

// A submenu title as a platform's menu bar takes it, with the key that opens it by Alt:
// the first letter or digit of the title that no title before it (as `taken` records, in
// lower case) has taken, marked by `marker` ('_' in GTK, '&' in Win32) in front of it. A
// marker already in the text is doubled, so that it shows as itself. The text on screen
// stays the title; a title without a free letter gets no key.
std::string with_mnemonic(std::string_view title, char marker, std::string& taken);

// Ids of the standard menu's submenus; application code finds a submenu by its id, since
// the text is for people and may change.
inline constexpr std::string_view SUBMENU_FILE = "file";
inline constexpr std::string_view SUBMENU_EDIT = "edit";
inline constexpr std::string_view SUBMENU_WINDOW = "window";
inline constexpr std::string_view SUBMENU_HELP = "help";

class MenuItem {
 public:
  MenuItem(std::weak_ptr<detail::AppCore> core, std::string id, std::string label, bool enabled);
  const std::string& id() const { return id_; }
  bool enabled() const { return enabled_; }
  std::string label() const;
  // From any thread: carried out on the event-loop thread while the caller waits.
  std::expected<void, Error> set_label(std::string label);

 private:
  std::weak_ptr<detail::AppCore> core_;
  std::string id_;
  bool enabled_;
  mutable std::mutex mutex_;
  std::string label_;
};

class Separator {};
class Submenu;

using MenuEntry = std::variant<std::shared_ptr<MenuItem>, std::shared_ptr<Separator>,
                               std::shared_ptr<Submenu>, StandardItem>;

class Submenu {
 public:
  Submenu(std::string id, std::string text, std::vector<MenuEntry> items)
      : id_(std::move(id)), text_(std::move(text)), items_(std::move(items)) {}
  const std::string& id() const { return id_; }
  const std::string& text() const { return text_; }
  const std::vector<MenuEntry>& items() const { return items_; }
  std::expected<void, Error> insert(MenuEntry entry, std::size_t position);

 private:
  std::string id_;
  std::string text_;
  std::vector<MenuEntry> items_;
};

struct Menu {
  std::vector<MenuEntry> items;
  const std::vector<MenuEntry>& top_level_items() const { return items; }
};

}  // namespace shell
