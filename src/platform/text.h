// Text between UTF-16, Windows' own encoding, and UTF-8, ours.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Every unpaired surrogate becomes U+FFFD; everything else is kept exactly.
std::string utf16_to_utf8(std::u16string_view text);

#ifdef _WIN32
inline std::string utf16_to_utf8(std::wstring_view text) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return utf16_to_utf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}
// What Windows makes of UTF-8 (MultiByteToWideChar): ill-formed bytes become U+FFFD.
std::wstring utf8_to_utf16(std::string_view text);
#endif

}  // namespace platform
