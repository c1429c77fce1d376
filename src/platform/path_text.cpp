#include "platform/path_text.h"

namespace platform {

std::optional<Path> last_component(const Path& path) {
  // The root name and root directory ("D:", "\", "\\server\share") are never a name:
  // filename() leaves them out on each platform by its own rules.
  Path name = path.filename();
  // A trailing separator leaves an empty file name; the folder is then the one before it.
  if (name.empty() && path.has_relative_path())
    name = path.relative_path().parent_path().filename();
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

}  // namespace platform
