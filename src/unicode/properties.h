// The character properties the rest of src/unicode needs, from the generated tables
// (tables_generated.h, Unicode 17.0). Every lookup is a binary search over sorted ranges;
// nothing is built at start-up.
#pragma once

#include <cstdint>
#include <string_view>

namespace unicode {

// The version of the Unicode Character Database all tables come from.
std::string_view unicode_version();

// https://www.unicode.org/reports/tr46/#IDNA_Mapping_Table
enum class IdnaStatus : std::uint8_t { Valid, Mapped, Deviation, Disallowed, Ignored };

struct IdnaMapping {
  IdnaStatus status;
  std::u32string_view mapping;  // for Mapped and Deviation
};

IdnaMapping idna_mapping(char32_t code_point);

// https://www.unicode.org/reports/tr44/#Bidi_Class_Values, in the generator's order.
enum class BidiClass : std::uint8_t {
  L,
  R,
  AL,
  AN,
  EN,
  ES,
  ET,
  CS,
  NSM,
  BN,
  ON,
  B,
  S,
  WS,
  LRE,
  LRO,
  RLE,
  RLO,
  PDF,
  LRI,
  RLI,
  FSI,
  PDI
};
BidiClass bidi_class(char32_t code_point);

// https://www.unicode.org/reports/tr44/#Joining_Type_Values (U for every code point not listed)
enum class JoiningType : std::uint8_t { U, L, D, R, T, C };
JoiningType joining_type(char32_t code_point);

std::uint8_t canonical_combining_class(char32_t code_point);
inline constexpr std::uint8_t kVirama = 9;

// General_Category=Mark (Mn, Mc, Me).
bool is_mark(char32_t code_point);

bool is_id_start(char32_t code_point);
bool is_id_continue(char32_t code_point);

namespace detail {

// For the normalization forms (normalization.cpp).
struct Decomposition {
  char32_t first;   // 0: none
  char32_t second;  // 0: a singleton
};
Decomposition canonical_decomposition(char32_t code_point);   // Hangul syllables excluded
char32_t primary_composite(char32_t first, char32_t second);  // 0: none (Hangul excluded)
// NFC_Quick_Check=Yes and Canonical_Combining_Class 0: such a code point stays as it is in
// NFC, whatever surrounds it.
bool is_nfc_stable(char32_t code_point);

}  // namespace detail
}  // namespace unicode
