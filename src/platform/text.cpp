#include "platform/text.h"

#include "unicode/codec.h"

namespace platform {

std::string utf16_to_utf8(std::u16string_view text) {
  return unicode::utf16_to_utf8(text);
}

}  // namespace platform
