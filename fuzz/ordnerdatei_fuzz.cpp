// libFuzzer target for reading the remembered-folder file: whatever bytes it holds, the
// answer is no folder or a non-empty UTF-8 path cut from the content with no white space
// at either end, and its menu label is valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exportordner/intern.h"
#include "exportordner/text.h"
#include "platform/path_text.h"
#include "unicode/codec.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view inhalt(reinterpret_cast<const char*>(data), size);
  // No folder exists: the text is the trimmed content.
  const auto ordner =
      exportordner::ordner_aus_inhalt(inhalt, [](const exportordner::Path&) { return false; });
  const std::string etikett = exportordner::eintragstext(ordner);
  check(unicode::is_valid_utf8(etikett));
  if (!ordner) return 0;

  const std::string& text = ordner->native();
  check(!text.empty());
  check(unicode::is_valid_utf8(text));
  check(exportordner::trim_white_space(text) == text);
  check(inhalt.find(text) != std::string_view::npos);
  check(platform::usable_as_path(text));
  // The page's answer and the file written back carry the same text.
  check(platform::path_to_text(*ordner) == text);
  return 0;
}
