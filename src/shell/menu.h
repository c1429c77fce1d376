// Platform-neutral menu model. The backend realises it natively when it is installed and
// follows label changes of items afterwards.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <mutex>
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

// The id a standard entry carries in menu events ("close-window", "quit", ...).
std::string_view standard_item_id(StandardItem item);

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
  Submenu(std::string text, std::vector<MenuEntry> items)
      : text_(std::move(text)), items_(std::move(items)) {}
  std::expected<std::string, Error> text() const { return text_; }
  const std::vector<MenuEntry>& items() const { return items_; }
  std::expected<void, Error> insert(MenuEntry entry, std::size_t position);

 private:
  std::string text_;
  std::vector<MenuEntry> items_;
};

struct Menu {
  std::vector<MenuEntry> items;
  std::expected<std::vector<MenuEntry>, Error> top_level_items() const { return items; }
};

}  // namespace shell
