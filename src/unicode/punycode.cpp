#include "unicode/punycode.h"

#include <cstdint>
#include <limits>

namespace unicode::punycode {
namespace {

// https://www.rfc-editor.org/rfc/rfc3492#section-5: the parameter values for Punycode.
constexpr std::uint32_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700;
constexpr std::uint32_t kInitialBias = 72, kInitialN = 0x80;
constexpr char kDelimiter = '-';
constexpr std::uint32_t kMaxInt = std::numeric_limits<std::uint32_t>::max();

// https://www.rfc-editor.org/rfc/rfc3492#section-6.1
//   let delta = delta div 2 when firsttime else delta div damp
//   let delta = delta + (delta div numpoints)
//   let k = 0
//   while delta > ((base - tmin) * tmax) div 2 do begin
//     let delta = delta div (base - tmin)
//     let k = k + base
//   end
//   return k + (((base - tmin + 1) * delta) div (delta + skew))
std::uint32_t adapt(std::uint32_t delta, std::uint32_t numpoints, bool firsttime) {
  delta = firsttime ? delta / kDamp : delta / 2;
  delta += delta / numpoints;
  std::uint32_t k = 0;
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return k + (((kBase - kTMin + 1) * delta) / (delta + kSkew));
}

// Section 5: digit values 0..25 are a..z (or A..Z), 26..35 are 0..9.
std::uint32_t digit_value(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a');
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A');
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0') + 26;
  return kBase;
}

char digit(std::uint32_t d) {
  return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26));
}

// t = tmin if k <= bias, tmax if k >= bias + tmax, k - bias otherwise.
std::uint32_t threshold(std::uint32_t k, std::uint32_t bias) {
  if (k <= bias) return kTMin;
  if (k >= bias + kTMax) return kTMax;
  return k - bias;
}

}  // namespace

// https://www.rfc-editor.org/rfc/rfc3492#section-6.3
bool encode(std::u32string_view input, std::string& out) {
  // NOTE: Refused past MAX_ENCODED_LENGTH, which the RFC does not know: every code point
  // gives at least one character, so a longer input is refused before any work.
  if (input.size() > MAX_ENCODED_LENGTH) return false;
  const std::size_t start = out.size();
  // let n = initial_n; let delta = 0; let bias = initial_bias
  std::uint32_t n = kInitialN, delta = 0, bias = kInitialBias;
  // let h = b = the number of basic code points in the input
  // copy them to the output in order, followed by a delimiter if b > 0
  std::uint32_t b = 0;
  for (char32_t c : input) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++b;
    }
  }
  if (input.size() > kMaxInt) return false;
  std::uint32_t h = b;
  if (b > 0) out.push_back(kDelimiter);
  // while h < length(input) do begin
  while (h < input.size()) {
    // let m = the minimum {non-basic} code point >= n in the input
    std::uint32_t m = kMaxInt;
    for (char32_t c : input) {
      if (c >= n && c < m) m = c;
    }
    // let delta = delta + (m - n) * (h + 1), fail on overflow
    if ((m - n) > (kMaxInt - delta) / (h + 1)) {
      out.resize(start);
      return false;
    }
    delta += (m - n) * (h + 1);
    // let n = m
    n = m;
    // for each code point c in the input (in order) do begin
    for (char32_t c : input) {
      // if c < n {or c is basic} then increment delta, fail on overflow
      if (c < n && ++delta == 0) {
        out.resize(start);
        return false;
      }
      // if c == n then begin
      if (c == n) {
        // let q = delta
        std::uint32_t q = delta;
        // for k = base to infinity in steps of base do begin
        for (std::uint32_t k = kBase;; k += kBase) {
          // let t = tmin if k <= bias {+ tmin}, or tmax if k >= bias + tmax, or k - bias
          const std::uint32_t t = threshold(k, bias);
          // if q < t then break
          if (q < t) break;
          // output the code point for digit t + ((q - t) mod (base - t))
          out.push_back(digit(t + (q - t) % (kBase - t)));
          // let q = (q - t) div (base - t)
          q = (q - t) / (kBase - t);
        }
        // output the code point for digit q
        out.push_back(digit(q));
        // let bias = adapt(delta, h + 1, test h equals b?)
        bias = adapt(delta, h + 1, h == b);
        // let delta = 0; increment h
        delta = 0;
        ++h;
      }
    }
    // increment delta and n
    ++delta;
    ++n;
  }
  if (out.size() - start > MAX_ENCODED_LENGTH) {
    out.resize(start);
    return false;
  }
  return true;
}

// https://www.rfc-editor.org/rfc/rfc3492#section-6.2
bool decode(std::string_view input, std::u32string& out) {
  // NOTE: Refused past MAX_ENCODED_LENGTH, which the RFC does not know: each insertion
  // below moves what follows it.
  if (input.size() > MAX_ENCODED_LENGTH) return false;
  const std::size_t start = out.size();
  auto fail = [&] {
    out.resize(start);
    return false;
  };
  // let n = initial_n; let i = 0; let bias = initial_bias; let output = an empty string
  std::uint32_t n = kInitialN, i = 0, bias = kInitialBias;
  // consume all code points before the last delimiter (if there is one) and copy them to
  // output, fail on any non-basic code point
  const std::size_t delimiter = input.rfind(kDelimiter);
  std::size_t in = 0;
  if (delimiter != std::string_view::npos) {
    for (; in < delimiter; ++in) {
      if (static_cast<unsigned char>(input[in]) >= 0x80) return fail();
      out.push_back(static_cast<unsigned char>(input[in]));
    }
    // if more than zero code points were consumed then consume one more (which will be
    // the last delimiter)
    if (delimiter > 0) ++in;
  }
  // while the input is not exhausted do begin
  while (in < input.size()) {
    // let oldi = i; let w = 1
    const std::uint32_t oldi = i;
    std::uint32_t w = 1;
    // for k = base to infinity in steps of base do begin
    for (std::uint32_t k = kBase;; k += kBase) {
      // consume a code point, or fail if there was none to consume
      if (in == input.size()) return fail();
      // let digit = the code point's digit-value, fail if it has none
      const std::uint32_t d = digit_value(input[in++]);
      if (d >= kBase) return fail();
      // let i = i + digit * w, fail on overflow
      if (d > (kMaxInt - i) / w) return fail();
      i += d * w;
      // let t = tmin if k <= bias {+ tmin}, or tmax if k >= bias + tmax, or k - bias
      const std::uint32_t t = threshold(k, bias);
      // if digit < t then break
      if (d < t) break;
      // let w = w * (base - t), fail on overflow
      if (w > kMaxInt / (kBase - t)) return fail();
      w *= kBase - t;
    }
    const std::uint32_t length = static_cast<std::uint32_t>(out.size() - start) + 1;
    // let bias = adapt(i - oldi, length(output) + 1, test oldi is 0?)
    bias = adapt(i - oldi, length, oldi == 0);
    // let n = n + i div (length(output) + 1), fail on overflow
    if (i / length > kMaxInt - n) return fail();
    n += i / length;
    // let i = i mod (length(output) + 1)
    i %= length;
    // {if n is a basic code point then fail}
    // NOTE: Past U+10FFFF or a surrogate is not a code point of a scalar value string.
    if (n < 0x80 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return fail();
    // insert n into output at position i
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(start + i), static_cast<char32_t>(n));
    // increment i
    ++i;
  }
  return true;
}

}  // namespace unicode::punycode
