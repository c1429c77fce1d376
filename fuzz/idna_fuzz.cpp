// libFuzzer target for the Unicode layer. Besides "no crash, no hang", it checks what must
// hold for every input: a ToASCII result is ASCII and its own ToASCII, ToUnicode gives it
// back without an error, Punycode decodes what it encoded, and NFC is stable.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "unicode/codec.h"
#include "unicode/idna.h"
#include "unicode/normalization.h"
#include "unicode/punycode.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input =
      unicode::to_scalar_value_string(std::string_view(reinterpret_cast<const char*>(data), size));

  std::string ascii;
  if (unicode::idna::to_ascii(input, {}, ascii)) {
    for (char c : ascii) check(static_cast<unsigned char>(c) < 0x80);
    std::string again;
    check(unicode::idna::to_ascii(ascii, {}, again) && again == ascii);
    const auto back = unicode::idna::to_unicode(ascii, {});
    check(!back.error);
    std::string round;
    check(unicode::idna::to_ascii(back.domain, {}, round) && round == ascii);
  } else {
    check(ascii.empty());
  }

  std::u32string code_points;
  for (std::size_t i = 0; i < input.size();) {
    const auto d = unicode::decode_utf8(input, i);
    code_points.push_back(d.code_point);
    i += d.length;
  }
  std::string encoded;
  if (unicode::punycode::encode(code_points, encoded)) {
    std::u32string decoded;
    check(unicode::punycode::decode(encoded, decoded) && decoded == code_points);
  }
  std::u32string nfc = code_points;
  unicode::to_nfc(nfc);
  check(unicode::is_nfc(nfc));
  std::u32string twice = nfc;
  unicode::to_nfc(twice);
  check(twice == nfc);
  return 0;
}
