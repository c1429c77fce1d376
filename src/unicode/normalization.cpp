#include "unicode/normalization.h"

#include <algorithm>

#include "unicode/properties.h"
#include "unicode/thread_scratch.h"

namespace unicode {
namespace {

// The Unicode Standard, chapter 3, section 3.12 Conjoining Jamo Behavior (Hangul syllables)
constexpr char32_t kSBase = 0xAC00, kLBase = 0x1100, kVBase = 0x1161, kTBase = 0x11A7;
constexpr char32_t kLCount = 19, kVCount = 21, kTCount = 28;
constexpr char32_t kNCount = kVCount * kTCount, kSCount = kLCount * kNCount;

// The Unicode Standard, chapter 3, section 3.7 Decomposition (D68): the full canonical
// decomposition of code_point, appended to out.
void append_canonical_decomposition(char32_t code_point, std::u32string& out) {
  // Hangul Syllable Decomposition: SIndex = s - SBase; LIndex = SIndex div NCount;
  // VIndex = (SIndex mod NCount) div TCount; TIndex = SIndex mod TCount; LPart = LBase +
  // LIndex; VPart = VBase + VIndex; TPart = TBase + TIndex if TIndex > 0.
  if (code_point >= kSBase && code_point < kSBase + kSCount) {
    const char32_t s_index = code_point - kSBase;
    out.push_back(kLBase + s_index / kNCount);
    out.push_back(kVBase + (s_index % kNCount) / kTCount);
    if (s_index % kTCount) out.push_back(kTBase + s_index % kTCount);
    return;
  }
  const detail::Decomposition d = detail::canonical_decomposition(code_point);
  if (!d.first) {
    out.push_back(code_point);
    return;
  }
  // The table holds one step of the mapping; its parts decompose in their turn.
  append_canonical_decomposition(d.first, out);
  if (d.second) append_canonical_decomposition(d.second, out);
}

// The Unicode Standard, chapter 3, section 3.11 (D109): the Canonical
// Ordering Algorithm. "In a decomposed character sequence D, exchange the positions of the
// characters in each Reorderable Pair until the sequence contains no more Reorderable
// Pairs." A reorderable pair is two adjacent characters A and B with ccc(A) > ccc(B) > 0.
// NOTE: A stable sort of each run of non-starters by class gives the same order.
void canonical_ordering(std::u32string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (canonical_combining_class(text[i]) == 0) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < text.size() && canonical_combining_class(text[end]) != 0) ++end;
    if (end - i > 1) {
      std::stable_sort(text.begin() + static_cast<std::ptrdiff_t>(i),
                       text.begin() + static_cast<std::ptrdiff_t>(end), [](char32_t a, char32_t b) {
                         return canonical_combining_class(a) < canonical_combining_class(b);
                       });
    }
    i = end;
  }
}

// The primary composite of first and second, Hangul syllables included; 0 for none.
char32_t compose_pair(char32_t first, char32_t second) {
  // Hangul: LPart + VPart gives LVPart = SBase + (LIndex * VCount + VIndex) * TCount;
  // LVPart + TPart gives LVPart + TIndex.
  if (first >= kLBase && first < kLBase + kLCount && second >= kVBase &&
      second < kVBase + kVCount) {
    return kSBase + ((first - kLBase) * kVCount + (second - kVBase)) * kTCount;
  }
  if (first >= kSBase && first < kSBase + kSCount && (first - kSBase) % kTCount == 0 &&
      second > kTBase && second < kTBase + kTCount) {
    return first + (second - kTBase);
  }
  return detail::primary_composite(first, second);
}

// The Unicode Standard, chapter 3, section 3.11 (D117): the Canonical
// Composition Algorithm. "Starting from the second character in the coded character
// sequence (of a Canonical Decomposition or Compatibility Decomposition) and proceeding
// sequentially to the final character, perform the following steps:
//  R1. Seek back (left) in the coded character sequence from the character C to find the
//      last Starter L preceding C in the character sequence.
//  R2. If there is such an L, and C is not blocked from L, and there exists a Primary
//      Composite P which is canonically equivalent to the sequence <L, C>, then replace L
//      by P in the sequence and delete C from the sequence."
// D115: C is blocked from L if there is some character B between them with ccc(B) = 0 or
// ccc(B) >= ccc(C).
void canonical_composition(std::u32string& text) {
  if (text.empty()) return;
  std::size_t starter = std::u32string::npos;  // position of L in the output
  std::size_t out = 0;
  // The highest class between L and the end of the output; -1 while nothing follows L.
  int between = -1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    const int ccc = canonical_combining_class(c);
    if (starter != std::u32string::npos && (between == -1 || (between != 0 && between < ccc))) {
      if (const char32_t p = compose_pair(text[starter], c)) {
        text[starter] = p;
        continue;
      }
    }
    text[out++] = c;
    if (ccc == 0) {
      starter = out - 1;
      between = -1;
    } else {
      between = std::max(between, ccc);
    }
  }
  text.resize(out);
}

}  // namespace

// https://www.unicode.org/reports/tr15/#Norm_Forms: "Normalization Form C: Canonical
// Decomposition, followed by Canonical Composition."
bool to_nfc(std::u32string& text) {
  // NOTE: Text of code points that are NFC_Quick_Check=Yes with class 0 is its own NFC
  // (https://www.unicode.org/reports/tr15/#Detecting_Normalization_Forms); only the stretch
  // from the last such code point before the first other one is worked on.
  const auto first =
      std::find_if(text.begin(), text.end(), [](char32_t c) { return !detail::is_nfc_stable(c); });
  if (first == text.end()) return false;
  auto from = first;
  while (from != text.begin() && !detail::is_nfc_stable(from[-1])) --from;
  if (from != text.begin()) --from;  // the starter that may compose with what follows
  std::u32string& decomposed =
      detail::thread_scratch<std::u32string, detail::Scratch::NfcDecomposed>();
  decomposed.clear();
  for (auto it = from; it != text.end(); ++it) append_canonical_decomposition(*it, decomposed);
  canonical_ordering(decomposed);
  canonical_composition(decomposed);
  text.replace(from, text.end(), decomposed);
  return true;
}

bool is_nfc(std::u32string_view text) {
  if (std::all_of(text.begin(), text.end(), detail::is_nfc_stable)) return true;
  std::u32string& normalized =
      detail::thread_scratch<std::u32string, detail::Scratch::NfcNormalized>();
  normalized.assign(text);
  to_nfc(normalized);
  return normalized == text;
}

}  // namespace unicode
