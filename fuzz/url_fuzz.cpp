// libFuzzer target for the URL parser. The first byte picks a base URL (or none); the rest
// is the input. Besides "no crash, no hang", it checks what must hold for every input:
// the shortcut and the full parser agree, a result reparses to itself, its record
// serializes to its href, every getter is the slice of href that its component's record
// field gives, and the state overrides leave a serializable record.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "url/record.h"
#include "url/url.h"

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

// Each getter is a slice of href itself, and href is the getters put together again as
// the serializer does: https://url.spec.whatwg.org/#concept-url-serializer
void check_getters(const url::Url& u, const url::UrlRecord& r) {
  const std::string_view href = u.href();
  for (const std::string_view teil :
       {u.protocol(), u.scheme(), u.username(), u.password(), u.host(), u.hostname(), u.port(),
        u.pathname(), u.search(), u.hash()}) {
    check(teil.empty() ||
          (teil.data() >= href.data() && teil.data() + teil.size() <= href.data() + href.size()));
  }
  check(u.scheme() == r.scheme);
  check(u.protocol() == r.scheme + ":");
  check(u.username() == r.username);
  check(u.password() == r.password);
  check(u.has_host() == r.host.has_value());
  check(u.hostname() == r.host.value_or(""));
  check(u.port_number() == r.port);
  const std::string port = r.port ? std::to_string(*r.port) : "";
  check(u.port() == port);
  check(u.host() == (r.port ? r.host.value_or("") + ":" + port : r.host.value_or("")));
  check(u.has_opaque_path() == r.has_opaque_path);
  check(u.pathname() == r.path);
  const std::string search = r.query && !r.query->empty() ? "?" + *r.query : "";
  const std::string hash = r.fragment && !r.fragment->empty() ? "#" + *r.fragment : "";
  check(u.search() == search);
  check(u.hash() == hash);

  std::string wieder(u.protocol());
  if (r.host) {
    wieder += "//";
    if (!r.username.empty() || !r.password.empty()) {
      wieder += r.username;
      if (!r.password.empty()) wieder += ":" + r.password;
      wieder += "@";
    }
    wieder += u.host();
  } else if (!r.has_opaque_path && r.path.starts_with("//")) {
    wieder += "/.";
  }
  wieder += u.pathname();
  if (r.query) wieder += "?" + *r.query;
  if (r.fragment) wieder += "#" + *r.fragment;
  check(wieder == href);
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
  check_getters(*result, record);

  for (const auto state : kStates) {
    auto changed = record;
    if (url::basic_url_parse(input, nullptr, changed, state)) (void)url::serialize(changed);
  }
  return 0;
}
