// Text rules of the remembered-folder file. Paths become text through platform/path_text.h,
// UTF-8 is checked and repaired by unicode/codec.h.
#pragma once

#include <string_view>

namespace exportordner {

// Removes characters with the Unicode property White_Space from both ends of valid UTF-8.
std::string_view trim_white_space(std::string_view text);

}  // namespace exportordner
