#include <glib.h>

#include <cstdlib>

#include "platform/system.h"

namespace platform {

std::optional<std::filesystem::path> user_folder(UserFolder folder) {
  switch (folder) {
    case UserFolder::ConfigurationBase:
      if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return xdg;
      if (auto home = user_folder(UserFolder::Home)) return *home / ".config";
      return std::nullopt;
    case UserFolder::Downloads:
      // GLib reads the user-dirs file once per process, as the desktop's own programs do.
      if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); dir && *dir)
        return dir;
      return std::nullopt;
    case UserFolder::Home:
      if (const char* home = std::getenv("HOME"); home && *home) return home;
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace platform
