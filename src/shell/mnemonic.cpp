#include <cctype>

#include "shell/menu.h"

namespace shell {

std::string with_mnemonic(std::string_view title, char marker, std::string& taken) {
  std::string out;
  out.reserve(title.size() + 2);
  bool marked = false;
  for (char c : title) {
    auto byte = static_cast<unsigned char>(c);
    // ASCII only: a byte of a longer UTF-8 sequence is never a key of its own.
    if (!marked && byte < 0x80 && std::isalnum(byte)) {
      char key = static_cast<char>(std::tolower(byte));
      if (taken.find(key) == std::string::npos) {
        taken += key;
        out += marker;
        marked = true;
      }
    }
    if (c == marker) out += marker;
    out += c;
  }
  return out;
}

}  // namespace shell
