// libFuzzer target for the URL parser. The first byte picks a base URL (or none); the rest
// is the input. Besides "no crash, no hang", it checks what must hold for every input:
// the shortcut and the full parser agree, a result reparses to itself, its record
// serializes to its href, and the state overrides leave a serializable record.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "record.h"
#include "url.h"

namespace {

constexpr std::string_view kBases[] = {
    "http://user:pass@example.com:8080/a/b/c?q=1#f",
    "file:///C:/dir/file",
    "file://host/share/x",
    "sc:opaque path?q",
    "non-special:/p/q/r",
    "non-special://h/p",
    "https://[::1]/",
};

constexpr url::State kStates[] = {
    url::State::SchemeStart, url::State::Authority, url::State::Host,  url::State::Hostname,
    url::State::Port,        url::State::PathStart, url::State::Query, url::State::Fragment,
};

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t choice = data[0] % (std::size(kBases) + 1);
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

  const auto result = [&] {
    if (choice == std::size(kBases)) {
      const auto plain = url::parse(input);
      const auto full = url::detail::parse_without_shortcut(input, nullptr);
      check(plain.has_value() == full.has_value());
      check(!plain || plain->href() == full->href());
      check(plain || plain.error() == full.error());
      return plain;
    }
    const auto base = url::parse(kBases[choice]);
    check(base.has_value());
    return url::parse(input, &*base);
  }();
  if (!result) return 0;

  const auto again = url::parse(result->href());
  check(again && again->href() == result->href());
  const auto record = result->record();
  check(url::serialize(record) == result->href());

  for (const auto state : kStates) {
    auto changed = record;
    if (url::basic_url_parse(input, nullptr, changed, state)) (void)url::serialize(changed);
  }
  return 0;
}
