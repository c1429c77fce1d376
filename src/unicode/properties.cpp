#include "unicode/properties.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "unicode/tables_generated.h"

namespace unicode {
namespace {

// The value of the run holding code_point in a table of start << shift | value.
template <int shift, std::size_t n>
std::uint32_t run_value(const std::uint32_t (&starts)[n], char32_t code_point) {
  constexpr std::uint32_t mask = (1u << shift) - 1;
  const std::uint32_t key = (static_cast<std::uint32_t>(code_point) << shift) | mask;
  const auto* it = std::upper_bound(std::begin(starts), std::end(starts), key);
  return it == std::begin(starts) ? 0 : (it[-1] & mask);
}

// Whether code_point lies in one of the ranges of a table of first, last pairs.
template <std::size_t n>
bool in_ranges(const char32_t (&ranges)[n], char32_t code_point) {
  static_assert(n % 2 == 0);
  // The first bound above code_point: inside a range when it is that range's last.
  const auto* it = std::lower_bound(std::begin(ranges), std::end(ranges), code_point);
  if (it == std::end(ranges)) return false;
  const auto at = it - std::begin(ranges);
  return (at % 2 == 1) || *it == code_point;
}

// For each block of 256 code points, the run holding its first code point: a look-up only
// searches the runs of its block. Computed by the compiler from the table.
constexpr auto kIdnaBlockRuns = [] {
  std::array<std::uint16_t, 0x1100 + 1> runs{};
  std::size_t run = 0;
  for (std::size_t block = 0; block <= 0x1100; ++block) {
    const std::uint32_t first = static_cast<std::uint32_t>(block << 8);
    while (run + 1 < std::size(tables::kIdnaStarts) && (tables::kIdnaStarts[run + 1] >> 3) <= first)
      ++run;
    runs[block] = static_cast<std::uint16_t>(run);
  }
  return runs;
}();
static_assert(std::size(tables::kIdnaStarts) <= 0xFFFF);

}  // namespace

std::string_view unicode_version() {
  return tables::kUnicodeVersion;
}

IdnaMapping idna_mapping(char32_t code_point) {
  if (code_point > 0x10FFFF) return {IdnaStatus::Disallowed, {}};
  const std::size_t block = code_point >> 8;
  const auto* begin = std::begin(tables::kIdnaStarts) + kIdnaBlockRuns[block];
  const auto* end = std::begin(tables::kIdnaStarts) + kIdnaBlockRuns[block + 1] + 1;
  const std::uint32_t key = (static_cast<std::uint32_t>(code_point) << 3) | 7;
  const std::size_t i = static_cast<std::size_t>(std::upper_bound(begin, end, key) -
                                                 std::begin(tables::kIdnaStarts)) -
                        1;
  const auto status = static_cast<IdnaStatus>(tables::kIdnaStarts[i] & 7);
  const std::uint32_t mapping = tables::kIdnaMappings[i];
  return {status, std::u32string_view(tables::kIdnaMappingPool + (mapping >> 5), mapping & 31)};
}

BidiClass bidi_class(char32_t code_point) {
  return static_cast<BidiClass>(run_value<5>(tables::kBidiClassStarts, code_point));
}

JoiningType joining_type(char32_t code_point) {
  return static_cast<JoiningType>(run_value<3>(tables::kJoiningTypeStarts, code_point));
}

std::uint8_t canonical_combining_class(char32_t code_point) {
  // Nothing below the first combining mark has a class.
  if (code_point < 0x300) return 0;
  return static_cast<std::uint8_t>(run_value<8>(tables::kCombiningClassStarts, code_point));
}

bool is_mark(char32_t code_point) {
  return code_point >= tables::kMarkRanges[0] && in_ranges(tables::kMarkRanges, code_point);
}

bool is_id_start(char32_t code_point) {
  return in_ranges(tables::kIdStartRanges, code_point);
}

bool is_id_continue(char32_t code_point) {
  return in_ranges(tables::kIdContinueRanges, code_point);
}

namespace detail {

Decomposition canonical_decomposition(char32_t code_point) {
  const auto* it = std::lower_bound(std::begin(tables::kDecompositionKeys),
                                    std::end(tables::kDecompositionKeys), code_point);
  if (it == std::end(tables::kDecompositionKeys) || *it != code_point) return {0, 0};
  const std::uint64_t value =
      tables::kDecompositionValues[it - std::begin(tables::kDecompositionKeys)];
  return {static_cast<char32_t>(value >> 21), static_cast<char32_t>(value & 0x1FFFFF)};
}

char32_t primary_composite(char32_t first, char32_t second) {
  const std::uint64_t key = (static_cast<std::uint64_t>(first) << 21) | second;
  const auto* it = std::lower_bound(std::begin(tables::kCompositionKeys),
                                    std::end(tables::kCompositionKeys), key);
  if (it == std::end(tables::kCompositionKeys) || *it != key) return 0;
  return tables::kCompositionValues[it - std::begin(tables::kCompositionKeys)];
}

bool is_nfc_stable(char32_t code_point) {
  return code_point < tables::kNfcUnstableRanges[0] ||
         !in_ranges(tables::kNfcUnstableRanges, code_point);
}

}  // namespace detail
}  // namespace unicode
