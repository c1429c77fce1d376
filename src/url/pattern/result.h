// The result of every step of the URL Pattern code that can fail: the standard's
// TypeError is a PatternError value.
#pragma once

#include <expected>

#include "url/pattern/pattern.h"

namespace url::pattern {

template <class T>
using Result = std::expected<T, PatternError>;
using Unexpected = std::unexpected<PatternError>;

}  // namespace url::pattern
