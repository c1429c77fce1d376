#include "platform/path_text.h"
#include "unicode/codec.h"

namespace platform {

std::string path_to_text(const Path& path) {
  return unicode::to_scalar_value_string(path.native());
}

Path path_from_text(std::string_view text) {
  // On Linux a path is bytes, and our text's bytes are the path's.
  return Path(std::string(text));
}

bool usable_as_path(std::string_view text) {
  return text.find('\0') == std::string_view::npos;
}

}  // namespace platform
