#include <windows.h>

#include "platform/path_text.h"
#include "platform/text.h"

namespace platform {

std::wstring utf8_to_utf16(std::string_view text) {
  if (text.empty()) return {};
  // Without MB_ERR_INVALID_CHARS ill-formed input becomes U+FFFD instead of failing.
  const int length = static_cast<int>(text.size());
  int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), needed);
  return out;
}

std::string path_to_text(const Path& path) {
  return utf16_to_utf8(std::wstring_view(path.native()));
}

Path path_from_text(std::string_view text) {
  return Path(utf8_to_utf16(text));
}

bool usable_as_path(std::string_view text) {
  // Characters 1 to 31 are in no file name of Win32, and NUL ends every string it takes.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

}  // namespace platform
