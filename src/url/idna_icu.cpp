#include <unicode/uidna.h>

#include <string>

#include "url/idna.h"

namespace url::idna {
namespace {

// Errors that only the checks switched off by the URL Standard report: hyphen placement
// (CheckHyphens) and label and name lengths (VerifyDnsLength).
constexpr std::uint32_t kIgnoredErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

const UIDNA* instance() {
  // A UIDNA is immutable once opened and safe to share between threads.
  static const UIDNA* const idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    const UIDNA* opened =
        uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                            UIDNA_NONTRANSITIONAL_TO_UNICODE,
                        &status);
    return U_SUCCESS(status) ? opened : nullptr;
  }();
  return idna;
}

}  // namespace

// NOTE: ICU's UTF-8 entry point converts to UTF-16 and back with general-purpose
// converters (and through heap-backed strings); the domain is well-formed UTF-8 here and
// short, so it is converted on the stack and handed to the UTF-16 entry point, which ICU
// documents as behaving the same.
bool to_ascii(std::string_view domain, std::string& out) {
  const UIDNA* idna = instance();
  if (!idna || domain.size() > INT32_MAX / 4) return false;
  // UTF-8 to UTF-16: at most one unit per byte.
  constexpr std::size_t kOnStack = 256;
  UChar source_on_stack[kOnStack];
  std::u16string source_on_heap;
  UChar* source = source_on_stack;
  if (domain.size() > kOnStack) {
    source_on_heap.resize(domain.size());
    source = reinterpret_cast<UChar*>(source_on_heap.data());
  }
  std::int32_t length = 0;
  const auto* b = reinterpret_cast<const unsigned char*>(domain.data());
  for (std::size_t i = 0; i < domain.size();) {
    char32_t cp = b[i];
    if (cp < 0x80) {
      source[length++] = static_cast<UChar>(cp);
      ++i;
      continue;
    }
    int trail = 0;
    if (cp >= 0xF0) {
      cp &= 0x07;
      trail = 3;
    } else if (cp >= 0xE0) {
      cp &= 0x0F;
      trail = 2;
    } else if (cp >= 0xC0) {
      cp &= 0x1F;
      trail = 1;
    }
    for (int t = 1; t <= trail; ++t) cp = (cp << 6) | (b[i + t] & 0x3F);
    i += 1 + trail;
    if (cp >= 0x10000) {
      source[length++] = static_cast<UChar>(0xD7C0 + (cp >> 10));
      source[length++] = static_cast<UChar>(0xDC00 | (cp & 0x3FF));
    } else {
      source[length++] = static_cast<UChar>(cp);
    }
  }

  // Mapping can lengthen a name; retry once with the length ICU asks for.
  UChar result_on_stack[4 * kOnStack];
  std::u16string result_on_heap;
  UChar* result = result_on_stack;
  std::int32_t capacity = static_cast<std::int32_t>(std::size(result_on_stack));
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const std::int32_t written =
        uidna_nameToASCII(idna, source, length, result, capacity, &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      result_on_heap.resize(static_cast<std::size_t>(written));
      result = reinterpret_cast<UChar*>(result_on_heap.data());
      capacity = written;
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~kIgnoredErrors) != 0) return false;
    // UTF-16 to UTF-8 (at most three bytes a unit); ToASCII's output is ASCII but for what
    // only ignored errors leave.
    const std::size_t start = out.size();
    UChar units = 0;
    for (std::int32_t i = 0; i < written; ++i) units |= result[i];
    if (units < 0x80) {
      // NOTE: libstdc++ 12 may hand the operation a size above the one asked for, so
      // the size written is returned, not the one given.
      const std::size_t size = start + static_cast<std::size_t>(written);
      out.resize_and_overwrite(size, [&](char* p, std::size_t) {
        for (std::int32_t i = 0; i < written; ++i) p[start + i] = static_cast<char>(result[i]);
        return size;
      });
      return true;
    }
    out.resize_and_overwrite(start + 3 * static_cast<std::size_t>(written),
                             [&](char* p, std::size_t) {
                               char* o = p + start;
                               for (std::int32_t i = 0; i < written; ++i) {
                                 char32_t cp = result[i];
                                 if (cp < 0x80) {
                                   *o++ = static_cast<char>(cp);
                                   continue;
                                 }
                                 if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < written &&
                                     result[i + 1] >= 0xDC00 && result[i + 1] <= 0xDFFF) {
                                   cp = 0x10000 + ((cp - 0xD800) << 10) + (result[++i] - 0xDC00);
                                 } else if (cp >= 0xD800 && cp <= 0xDFFF) {
                                   cp = 0xFFFD;
                                 }
                                 if (cp < 0x800) {
                                   *o++ = static_cast<char>(0xC0 | (cp >> 6));
                                 } else if (cp < 0x10000) {
                                   *o++ = static_cast<char>(0xE0 | (cp >> 12));
                                   *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                                 } else {
                                   *o++ = static_cast<char>(0xF0 | (cp >> 18));
                                   *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                                   *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                                 }
                                 *o++ = static_cast<char>(0x80 | (cp & 0x3F));
                               }
                               return static_cast<std::size_t>(o - p);
                             });
    return true;
  }
  return false;
}

}  // namespace url::idna
