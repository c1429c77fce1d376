// The URL library's scratch objects are those of the Unicode layer (unicode/thread_scratch.h).
#pragma once

#include "unicode/thread_scratch.h"

namespace url::detail {

using unicode::detail::Scratch;
using unicode::detail::thread_scratch;

}  // namespace url::detail
