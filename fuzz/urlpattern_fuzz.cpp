// Pattern texts and inputs from the fuzzer: building and matching must give a value or
// an error, never a crash, and the access check's test() on a parsed URL must agree
// with exec() on its text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "url/pattern/pattern.h"
#include "url/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  // pattern '\0' input ['\0' base]
  std::string_view pattern_text = rest.substr(0, rest.find('\0'));
  std::string_view input_text, base_text;
  if (pattern_text.size() < rest.size()) {
    input_text = rest.substr(pattern_text.size() + 1);
    base_text = input_text.substr(std::min(input_text.size(), input_text.find('\0')));
    input_text = input_text.substr(0, input_text.find('\0'));
    if (!base_text.empty()) base_text.remove_prefix(1);
  }
  url::UrlPatternOptions options{.ignore_case = (flags & 1) != 0};

  url::UrlPatternInput pattern_input;
  std::optional<std::string_view> pattern_base;
  if (flags & 2) {
    // One component of a dictionary, chosen by the flags.
    url::UrlPatternInit init;
    std::optional<std::string>* fields[] = {&init.protocol, &init.username, &init.password,
                                            &init.hostname, &init.port,     &init.pathname,
                                            &init.search,   &init.hash};
    *fields[(flags >> 2) & 7] = std::string(pattern_text);
    pattern_input = init;
  } else {
    pattern_input = std::string(pattern_text);
    if (flags & 4) pattern_base = "https://example.com/a/b";
  }
  auto pattern = url::UrlPattern::create(pattern_input, pattern_base, options);
  if (!pattern) {
    (void)url::describe(pattern.error());
    return 0;
  }
  (void)pattern->has_regexp_groups();

  std::optional<std::string_view> base;
  if (flags & 0x20) base = base_text;
  auto result = pattern->exec(std::string(input_text), base);
  if (!result) __builtin_trap();  // a text input with a text base never errs
  auto parsed = url::parse(input_text);
  bool ascii = true;
  for (char c : input_text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (parsed && !base && ascii) {
    if (pattern->test(*parsed) != result->has_value()) __builtin_trap();
  }
  url::UrlPatternInit dict;
  dict.pathname = std::string(input_text);
  dict.hostname = std::string(base_text);
  (void)pattern->exec(dict);
  return 0;
}
