// Unicode IDNA Compatibility Processing (UTS #46, https://www.unicode.org/reports/tr46/):
// ToASCII and ToUnicode with their flags, on UTF-8 text.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace unicode::idna {

// https://www.unicode.org/reports/tr46/#Processing: the input flags. The defaults are the
// URL Standard's for beStrict false (https://url.spec.whatwg.org/#concept-domain-to-ascii),
// VerifyDnsLength as its caller says.
struct Options {
  bool check_hyphens = false;
  bool check_bidi = true;
  bool check_joiners = true;
  bool use_std3_ascii_rules = false;
  bool transitional_processing = false;
  bool verify_dns_length = false;
  bool ignore_invalid_punycode = false;
};

// What made the processing record an error (the first one recorded).
enum class Error : std::uint8_t {
  InvalidPunycode,      // a label "xn--..." that does not decode, or decodes to ASCII only
  NotNfc,               // validity criterion 1
  Hyphen,               // criteria 2 and 3 (CheckHyphens)
  AcePrefix,            // criterion 4: a label that begins with "xn--" after decoding
  FullStop,             // criterion 5
  LeadingMark,          // criterion 6
  DisallowedCodePoint,  // criterion 7
  ContextJ,             // criterion 8: RFC 5892 Appendix A
  Bidi,                 // criterion 9: RFC 5893 section 2
  DnsLength,            // ToASCII step 4 (VerifyDnsLength)
};

// https://www.unicode.org/reports/tr46/#ToASCII: appends the ASCII form of domain (UTF-8;
// ill-formed bytes count as U+FFFD) to out. On failure out is left as it was.
std::expected<void, Error> to_ascii(std::string_view domain, const Options& options,
                                    std::string& out);

// https://www.unicode.org/reports/tr46/#ToUnicode: "this will always produce a converted
// Unicode string", and says whether an error was recorded.
struct ToUnicodeResult {
  std::string domain;  // UTF-8
  std::optional<Error> error;
};
ToUnicodeResult to_unicode(std::string_view domain, const Options& options);

}  // namespace unicode::idna
