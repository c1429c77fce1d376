// https://urlpattern.spec.whatwg.org/#urlpatterninit-processing: a dictionary filled in
// from its base URL and canonicalised, for a pattern or for the URL matched against one.
#pragma once

#include "url/pattern/pattern.h"
#include "url/pattern/result.h"

namespace url::pattern {

enum class InitType { Pattern, Url };

// https://urlpattern.spec.whatwg.org/#process-a-urlpatterninit
// The component arguments of the standard are all null or all the empty string; `empty`
// says which.
Result<UrlPatternInit> process_a_urlpatterninit(const UrlPatternInit& init, InitType type,
                                                bool empty);

// Every member made a scalar value string, as the conversion into the dictionary does.
UrlPatternInit to_scalar_value_strings(UrlPatternInit init);

}  // namespace url::pattern
