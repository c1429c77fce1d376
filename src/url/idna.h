// Domain to ASCII by UTS #46, behind a small interface so that each platform can bring its
// own implementation (ICU on Linux: idna_icu.cpp).
#pragma once

#include <string>
#include <string_view>

namespace url::idna {

// Unicode ToASCII with the settings of https://url.spec.whatwg.org/#concept-domain-to-ascii
// for beStrict false: CheckHyphens false, CheckBidi true, CheckJoiners true,
// UseSTD3ASCIIRules false, Transitional_Processing false, VerifyDnsLength false.
// domain is well-formed UTF-8. Appends the result to out; false on failure.
bool to_ascii(std::string_view domain, std::string& out);

}  // namespace url::idna
