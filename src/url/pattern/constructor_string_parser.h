// https://urlpattern.spec.whatwg.org/#constructor-string-parsing: a pattern written as
// one string, split into the members of a dictionary.
#pragma once

#include <string_view>

#include "url/pattern/pattern.h"
#include "url/pattern/result.h"

namespace url::pattern {

// https://urlpattern.spec.whatwg.org/#parse-a-constructor-string
// input must already be a scalar value string.
Result<UrlPatternInit> parse_a_constructor_string(std::string_view input);

}  // namespace url::pattern
