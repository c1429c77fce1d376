#include "unicode/idna.h"

#include <algorithm>
#include <vector>

#include "unicode/codec.h"
#include "unicode/normalization.h"
#include "unicode/properties.h"
#include "unicode/punycode.h"
#include "unicode/thread_scratch.h"

namespace unicode::idna {
namespace {

constexpr char32_t kZeroWidthNonJoiner = 0x200C;
constexpr char32_t kZeroWidthJoiner = 0x200D;

// The first error recorded wins; processing goes on, as ToUnicode needs its whole result.
struct Record {
  std::optional<Error> error;
  void operator()(Error e) {
    if (!error) error = e;
  }
};

bool starts_with_ace_prefix(std::u32string_view label) {
  return label.size() >= 4 && label[0] == 'x' && label[1] == 'n' && label[2] == '-' &&
         label[3] == '-';
}

bool is_ascii(std::u32string_view text) {
  return std::all_of(text.begin(), text.end(), [](char32_t c) { return c < 0x80; });
}

// https://www.rfc-editor.org/rfc/rfc5892#appendix-A.1 and A.2, for every joiner in label.
bool satisfies_context_j(std::u32string_view label) {
  for (std::size_t i = 0; i < label.size(); ++i) {
    const char32_t cp = label[i];
    if (cp != kZeroWidthNonJoiner && cp != kZeroWidthJoiner) continue;
    // Both rule sets begin:
    //   If Canonical_Combining_Class(Before(cp)) .eq. Virama Then True;
    if (i > 0 && canonical_combining_class(label[i - 1]) == kVirama) continue;
    // A.2 ZERO WIDTH JOINER: nothing else makes it True.
    if (cp == kZeroWidthJoiner) return false;
    // A.1 ZERO WIDTH NON-JOINER:
    //   If RegExpMatch((Joining_Type:{L,D})(Joining_Type:T)*\u200C
    //                  (Joining_Type:T)*(Joining_Type:{R,D})) Then True;
    std::size_t before = i;
    while (before > 0 && joining_type(label[before - 1]) == JoiningType::T) --before;
    if (before == 0) return false;
    const JoiningType left = joining_type(label[before - 1]);
    if (left != JoiningType::L && left != JoiningType::D) return false;
    std::size_t after = i + 1;
    while (after < label.size() && joining_type(label[after]) == JoiningType::T) ++after;
    if (after == label.size()) return false;
    const JoiningType right = joining_type(label[after]);
    if (right != JoiningType::R && right != JoiningType::D) return false;
  }
  return true;
}

// https://www.rfc-editor.org/rfc/rfc5893#section-2: the Bidi rule for one label.
bool satisfies_bidi_rule(std::u32string_view label) {
  using enum BidiClass;
  // 1. The first character must be a character with Bidi property L, R, or AL. If it has
  //    the R or AL property, it is an RTL label; if it has the L property, it is an LTR
  //    label.
  const BidiClass first = bidi_class(label.front());
  if (first != L && first != R && first != AL) return false;
  const bool rtl = first != L;
  bool has_en = false, has_an = false;
  BidiClass last = first;  // the last class other than NSM
  for (char32_t cp : label) {
    const BidiClass c = bidi_class(cp);
    if (rtl) {
      // 2. In an RTL label, only characters with the Bidi properties R, AL, AN, EN, ES,
      //    CS, ET, ON, BN, or NSM are allowed.
      switch (c) {
        case R:
        case AL:
        case AN:
        case EN:
        case ES:
        case CS:
        case ET:
        case ON:
        case BN:
        case NSM:
          break;
        default:
          return false;
      }
    } else {
      // 5. In an LTR label, only characters with the Bidi properties L, EN, ES, CS, ET,
      //    ON, BN, or NSM are allowed.
      switch (c) {
        case L:
        case EN:
        case ES:
        case CS:
        case ET:
        case ON:
        case BN:
        case NSM:
          break;
        default:
          return false;
      }
    }
    has_en |= c == EN;
    has_an |= c == AN;
    if (c != NSM) last = c;
  }
  if (rtl) {
    // 3. In an RTL label, the end of the label must be a character with Bidi property R,
    //    AL, EN, or AN, followed by zero or more characters with Bidi property NSM.
    if (last != R && last != AL && last != EN && last != AN) return false;
    // 4. In an RTL label, if an EN is present, no AN may be present, and vice versa.
    if (has_en && has_an) return false;
    return true;
  }
  // 6. In an LTR label, the end of the label must be a character with Bidi property L or
  //    EN, followed by zero or more characters with Bidi property NSM.
  return last == L || last == EN;
}

// https://www.unicode.org/reports/tr46/#Bidi_Domain_Name (after RFC 5893 section 1.4): "a
// domain name containing at least one character with Bidi_Class R, AL, or AN".
bool is_bidi_domain_name(std::u32string_view domain) {
  // NOTE: No code point below U+0590 has one of these classes (a test checks the table), so
  // most domains are answered without a lookup.
  return std::any_of(domain.begin(), domain.end(), [](char32_t cp) {
    if (cp < 0x590) return false;
    const BidiClass c = bidi_class(cp);
    return c == BidiClass::R || c == BidiClass::AL || c == BidiClass::AN;
  });
}

// https://www.unicode.org/reports/tr46/#Validity_Criteria
// "Each of the following criteria must be satisfied for a non-empty label:"
// statuses_valid: every code point is known to be valid or deviation (criterion 7 but the
// STD3 rules).
void check_validity(std::u32string_view label, bool transitional, bool from_punycode,
                    bool bidi_domain, const Options& options, Record& record, bool statuses_valid) {
  if (label.empty()) return;
  // 1. The label must be in Unicode Normalization Form NFC.
  // NOTE: Processing step 2 normalized the whole domain, and a U+002E (.) neither
  // decomposes nor composes, so only a label that Punycode gave can be other than NFC.
  if (from_punycode && !is_nfc(label)) record(Error::NotNfc);
  if (options.check_hyphens) {
    // 2. If CheckHyphens, the label must not contain a U+002D HYPHEN-MINUS character in
    //    both the third and fourth positions.
    if (label.size() >= 4 && label[2] == '-' && label[3] == '-') record(Error::Hyphen);
    // 3. If CheckHyphens, the label must neither begin nor end with a U+002D HYPHEN-MINUS
    //    character.
    if (label.front() == '-' || label.back() == '-') record(Error::Hyphen);
  } else {
    // 4. If not CheckHyphens, the label must not begin with "xn--".
    if (starts_with_ace_prefix(label)) record(Error::AcePrefix);
  }
  // 5. The label must not contain a U+002E ( . ) FULL STOP.
  if (label.find(U'.') != std::u32string_view::npos) record(Error::FullStop);
  // 6. The label must not begin with a combining mark, that is: General_Category=Mark.
  if (is_mark(label.front())) record(Error::LeadingMark);
  // 7. Each code point in the label must only have certain Status values according to
  //    Section 5, IDNA Mapping Table:
  //    a. For Transitional Processing (deprecated), each value must be valid.
  //    b. For Nontransitional Processing, each value must be either valid or deviation.
  //    In addition, if UseSTD3ASCIIRules=true and the code point is an ASCII code point
  //    (U+0000..U+007F), then it must be a lowercase letter (a-z), a digit (0-9), or a
  //    hyphen-minus (U+002D).
  for (char32_t cp : label) {
    if (cp < 0x80) {
      // NOTE: Every ASCII code point is valid but A-Z, which mapping has lowercased and a
      // label from Punycode cannot hold (it decodes to more than ASCII only, and its basic
      // code points were lowercased with the rest).
      if (cp >= 'A' && cp <= 'Z') record(Error::DisallowedCodePoint);
      if (options.use_std3_ascii_rules &&
          !((cp >= 'a' && cp <= 'z') || (cp >= '0' && cp <= '9') || cp == '-')) {
        record(Error::DisallowedCodePoint);
      }
      continue;
    }
    if (statuses_valid) continue;
    const IdnaStatus status = idna_mapping(cp).status;
    if (status != IdnaStatus::Valid && (transitional || status != IdnaStatus::Deviation)) {
      record(Error::DisallowedCodePoint);
    }
  }
  // 8. If CheckJoiners, the label must satisify the ContextJ rules from Appendix A, in The
  //    Unicode Code Points and Internationalized Domain Names for Applications (IDNA)
  //    [IDNA2008].
  if (options.check_joiners && !satisfies_context_j(label)) record(Error::ContextJ);
  // 9. If CheckBidi, and if the domain name is a Bidi domain name, then the label must
  //    satisfy all six of the numbered conditions in [IDNA2008] RFC 5893, Section 2.
  if (options.check_bidi && bidi_domain && !satisfies_bidi_rule(label)) record(Error::Bidi);
}

// A label of the processed domain: where it is, and whether Punycode gave it.
struct Label {
  std::size_t begin, end;
  bool from_punycode;
  bool validate;  // false for a label whose conversion failed: "continue with the next label"
};

// https://www.unicode.org/reports/tr46/#Processing: the domain's labels, converted, in
// text (separated by U+002E) and labels.
void processing(std::string_view domain_name, const Options& options, std::u32string& text,
                std::vector<Label>& labels, Record& record) {
  // Whether any code point other than valid or deviation stays in the text (for criterion 7).
  bool kept_disallowed = false;
  // 1. Map. For each code point in the domain_name string, look up the status value in
  //    Section 5, IDNA Mapping Table, and take the following actions:
  text.clear();
  text.reserve(domain_name.size());
  for (std::size_t i = 0; i < domain_name.size();) {
    const auto byte = static_cast<unsigned char>(domain_name[i]);
    if (byte < 0x80) {
      // NOTE: ASCII is valid but A-Z, which is mapped to a-z (a test checks the table).
      text.push_back(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
      ++i;
      continue;
    }
    const DecodedCodePoint decoded = decode_utf8(domain_name, i);
    i += decoded.length;
    const IdnaMapping entry = idna_mapping(decoded.code_point);
    switch (entry.status) {
      // disallowed: Leave the code point unchanged in the string. Note: The Convert/Validate
      // step below checks for disallowed characters, after mapping and normalization.
      case IdnaStatus::Disallowed:
        kept_disallowed = true;
        text.push_back(decoded.code_point);
        break;
      // valid: Leave the code point unchanged in the string.
      case IdnaStatus::Valid:
        text.push_back(decoded.code_point);
        break;
      // ignored: Remove the code point from the string. This is equivalent to mapping the
      // code point to an empty string.
      case IdnaStatus::Ignored:
        break;
      // mapped: Replace the code point in the string by the value for the mapping in
      // Section 5, IDNA Mapping Table.
      case IdnaStatus::Mapped:
        text.append(entry.mapping);
        break;
      // deviation: If Transitional_Processing (deprecated), replace the code point in the
      // string by the value for the mapping in Section 5, IDNA Mapping Table. Otherwise,
      // leave the code point unchanged in the string.
      case IdnaStatus::Deviation:
        if (options.transitional_processing) {
          text.append(entry.mapping);
        } else {
          text.push_back(decoded.code_point);
        }
        break;
    }
  }
  // 2. Normalize. Normalize the domain_name string to Unicode Normalization Form C.
  const bool normalized = to_nfc(text);
  // NOTE: Every code point of a mapping is valid (a test checks the table), so when
  // normalization left the text alone, a label not from Punycode meets criterion 7 unless it
  // kept a disallowed code point, which then fails it: the code points need no second
  // look-up. With Transitional_Processing the deviations' mappings are looked up again.
  const bool statuses_known = !normalized && !options.transitional_processing;
  // 3. Break. Break the string into labels at U+002E ( . ) FULL STOP.
  // 4. Convert/Validate. For each label in the domain_name string:
  // NOTE: Converted labels are written to a second buffer, since Punycode changes their
  // length; validation follows once every label is converted, since criterion 9 asks
  // whether the whole domain name is a Bidi domain name.
  std::u32string& converted =
      detail::thread_scratch<std::u32string, detail::Scratch::IdnaConverted>();
  std::string& ascii = detail::thread_scratch<std::string, detail::Scratch::IdnaAscii>();
  converted.clear();
  labels.clear();
  std::size_t begin = 0;
  while (true) {
    std::size_t end = text.find(U'.', begin);
    if (end == std::u32string::npos) end = text.size();
    const std::u32string_view label(text.data() + begin, end - begin);
    if (!converted.empty() || !labels.empty()) converted.push_back(U'.');
    const std::size_t at = converted.size();
    bool from_punycode = false, validate = true;
    // If the label starts with "xn--":
    if (starts_with_ace_prefix(label)) {
      from_punycode = true;
      // 1. If the label contains any non-ASCII code point (i.e., a code point greater than
      //    U+007F), record that there was an error, and continue with the next label.
      // 2. Attempt to convert the rest of the label to Unicode according to Punycode
      //    [RFC3492]. If that conversion fails and if not IgnoreInvalidPunycode, record
      //    that there was an error, and continue with the next label. Otherwise replace
      //    the original label in the string by the results of the conversion.
      if (!is_ascii(label)) {
        record(Error::InvalidPunycode);
        converted.append(label);
        validate = false;
      } else {
        ascii.assign(label.begin() + 4, label.end());
        if (!punycode::decode(ascii, converted)) {
          converted.append(label);
          if (!options.ignore_invalid_punycode) {
            record(Error::InvalidPunycode);
            validate = false;
          }
        }
        // 3. If the label is empty, or if the label contains only ASCII code points,
        //    record that there was an error.
        if (validate && is_ascii(std::u32string_view(converted).substr(at))) {
          record(Error::InvalidPunycode);
        }
      }
    } else {
      converted.append(label);
    }
    labels.push_back({at, converted.size(), from_punycode, validate});
    if (end == text.size()) break;
    begin = end + 1;
  }
  text.swap(converted);

  // If the label starts with "xn--": 4. Verify that the label meets the validity criteria
  // in Section 4.1, Validity Criteria for Nontransitional Processing. If the label does not
  // start with "xn--": 1. Verify that the label meets the validity criteria in Section 4.1,
  // Validity Criteria for the input Processing choice (Transitional or Nontransitional).
  // If any of the validity criteria are not satisfied, record that there was an error.
  const bool bidi_domain = options.check_bidi && is_bidi_domain_name(text);
  for (const Label& l : labels) {
    if (!l.validate) continue;
    const std::u32string_view label(text.data() + l.begin, l.end - l.begin);
    check_validity(label, l.from_punycode ? false : options.transitional_processing,
                   l.from_punycode, bidi_domain, options, record,
                   statuses_known && !l.from_punycode && !kept_disallowed);
  }
}

struct Scratch {
  std::u32string& text = detail::thread_scratch<std::u32string, detail::Scratch::IdnaText>();
  std::vector<Label>& labels =
      detail::thread_scratch<std::vector<Label>, detail::Scratch::IdnaLabels>();
};

}  // namespace

std::expected<void, Error> to_ascii(std::string_view domain, const Options& options,
                                    std::string& out) {
  // 1. To the input domain_name, apply the Processing Steps in Section 4, Processing, using
  //    the input boolean flags Transitional_Processing, CheckHyphens, CheckBidi,
  //    CheckJoiners, and UseSTD3ASCIIRules. This may record an error.
  Record record;
  Scratch s;
  processing(domain, options, s.text, s.labels, record);
  // 2. Break the result into labels at U+002E FULL STOP.
  // NOTE: processing() kept the labels' bounds; a U+002E that Punycode gave inside a label
  // has recorded an error (criterion 5), so the result is a failure either way.
  // 3. Convert each label with non-ASCII characters into Punycode [RFC3492], and prefix by
  //    "xn--". This may record an error.
  const std::size_t start = out.size();
  for (std::size_t i = 0; i < s.labels.size() && !record.error; ++i) {
    const std::u32string_view label(s.text.data() + s.labels[i].begin,
                                    s.labels[i].end - s.labels[i].begin);
    if (i > 0) out.push_back('.');
    if (is_ascii(label)) {
      for (char32_t c : label) out.push_back(static_cast<char>(c));
    } else {
      out.append("xn--");
      if (!punycode::encode(label, out)) record(Error::InvalidPunycode);
    }
  }
  // 4. If the VerifyDnsLength flag is true, then verify DNS length restrictions. This may
  //    record an error. For more information, see [STD13] and [STD3].
  //    1. The length of the domain name, excluding the root label and its dot, is from 1
  //       to 253.
  //    2. The length of each label is from 1 to 63.
  //    3. When VerifyDnsLength is false, the empty root label is passed through.
  if (options.verify_dns_length && !record.error) {
    std::string_view name = std::string_view(out).substr(start);
    if (name.ends_with('.')) name.remove_suffix(1);
    if (name.empty() || name.size() > 253) record(Error::DnsLength);
    std::size_t label_start = 0;
    while (!record.error) {
      std::size_t dot = name.find('.', label_start);
      if (dot == std::string_view::npos) dot = name.size();
      if (dot == label_start || dot - label_start > 63) record(Error::DnsLength);
      if (dot == name.size()) break;
      label_start = dot + 1;
    }
  }
  // 5. If an error was recorded in steps 1-4, then the operation has failed and a failure
  //    value is returned. No DNS lookup should be done.
  if (record.error) {
    out.resize(start);
    return std::unexpected(*record.error);
  }
  // 6. Otherwise join the labels using U+002E FULL STOP as a separator, and return the
  //    result.
  return {};
}

ToUnicodeResult to_unicode(std::string_view domain, const Options& options) {
  // 1. To the input domain_name, apply the Processing Steps in Section 4, Processing, using
  //    the input boolean flags Transitional_Processing, CheckHyphens, CheckBidi,
  //    CheckJoiners, and UseSTD3ASCIIRules. This may record an error.
  // 2. Like [RFC3490], this will always produce a converted Unicode string. Unlike ToASCII
  //    of [RFC3490], this always signals whether or not there was an error.
  Record record;
  Scratch s;
  processing(domain, options, s.text, s.labels, record);
  ToUnicodeResult result;
  result.domain.reserve(s.text.size());
  for (char32_t c : s.text) append_utf8(result.domain, c);
  result.error = record.error;
  return result;
}

}  // namespace unicode::idna
