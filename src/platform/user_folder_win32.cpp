#include "platform/system.h"

namespace platform {

std::optional<std::filesystem::path> user_folder(UserFolder folder) {
  switch (folder) {
    case UserFolder::ConfigurationBase:
      return known_folder(KnownFolder::RoamingAppData);
    case UserFolder::Downloads:
      return known_folder(KnownFolder::Downloads);
    case UserFolder::Home:
      return known_folder(KnownFolder::Profile);
  }
  return std::nullopt;
}

}  // namespace platform
