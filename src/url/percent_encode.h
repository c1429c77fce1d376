// https://url.spec.whatwg.org/#percent-encoded-bytes
// The parser works on UTF-8 bytes: every set below contains all code points above U+007E,
// so UTF-8 percent-encoding a code point is percent-encoding each of its bytes.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace url::detail {

using EncodeSet = std::array<bool, 256>;

// The set base with the bytes of extra added.
constexpr EncodeSet make_set(std::string_view extra, EncodeSet base) {
  for (char c : extra) base[static_cast<unsigned char>(c)] = true;
  return base;
}

// https://url.spec.whatwg.org/#c0-control-percent-encode-set with the bytes of extra.
constexpr EncodeSet make_set(std::string_view extra) {
  EncodeSet set{};
  for (int b = 0; b < 256; ++b) set[b] = b < 0x20 || b > 0x7E;
  return make_set(extra, set);
}

// https://url.spec.whatwg.org/#c0-control-percent-encode-set
inline constexpr EncodeSet kC0ControlSet = make_set("");
// https://url.spec.whatwg.org/#fragment-percent-encode-set
inline constexpr EncodeSet kFragmentSet = make_set(" \"<>`");
// https://url.spec.whatwg.org/#query-percent-encode-set
inline constexpr EncodeSet kQuerySet = make_set(" \"#<>");
// https://url.spec.whatwg.org/#special-query-percent-encode-set
inline constexpr EncodeSet kSpecialQuerySet = make_set("'", kQuerySet);
// https://url.spec.whatwg.org/#path-percent-encode-set
inline constexpr EncodeSet kPathSet = make_set("?^`{}", kQuerySet);
// https://url.spec.whatwg.org/#userinfo-percent-encode-set
inline constexpr EncodeSet kUserinfoSet = make_set("/:;=@[\\]|", kPathSet);
// https://url.spec.whatwg.org/#component-percent-encode-set
inline constexpr EncodeSet kComponentSet = make_set("$%&+,", kUserinfoSet);

// https://url.spec.whatwg.org/#percent-encode
inline void percent_encode_byte(unsigned char byte, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const char encoded[3] = {'%', kHex[byte >> 4], kHex[byte & 0xF]};
  out.append(encoded, 3);
}

inline void percent_encode_append(char c, const EncodeSet& set, std::string& out) {
  const auto byte = static_cast<unsigned char>(c);
  if (set[byte]) {
    percent_encode_byte(byte, out);
  } else {
    out.push_back(c);
  }
}

// https://url.spec.whatwg.org/#string-utf-8-percent-encode over UTF-8 bytes.
inline void utf8_percent_encode(std::string_view input, const EncodeSet& set, std::string& out) {
  // Most input has nothing to encode: find the first byte that needs it before copying.
  std::size_t first = 0;
  while (first < input.size() && !set[static_cast<unsigned char>(input[first])]) ++first;
  if (first == input.size()) {
    out.append(input);
    return;
  }
  out.append(input.substr(0, first));
  percent_encode_byte(static_cast<unsigned char>(input[first]), out);
  std::size_t run = first + 1;
  for (std::size_t i = run; i < input.size(); ++i) {
    if (set[static_cast<unsigned char>(input[i])]) {
      out.append(input.substr(run, i - run));
      percent_encode_byte(static_cast<unsigned char>(input[i]), out);
      run = i + 1;
    }
  }
  out.append(input.substr(run));
}

// https://url.spec.whatwg.org/#percent-decode, appending to output.
void percent_decode(std::string_view input, std::string& output);

}  // namespace url::detail
