// libFuzzer target for the address selection over arbitrary argument lists: NUL bytes
// split the input into arguments, the first being the program name. Whatever the list,
// the answer is a URL that reparses to itself, at most one message line is written, and
// the process goes on (libFuzzer itself reports an exit from inside the target).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "main/adresse.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> argumente;
  for (std::size_t start = 0;;) {
    const auto ende = input.find('\0', start);
    argumente.emplace_back(input.substr(start, ende - start));
    if (ende == std::string_view::npos) break;
    start = ende + 1;
  }

  char* puffer = nullptr;
  std::size_t laenge = 0;
  std::FILE* ausgabe = open_memstream(&puffer, &laenge);
  check(ausgabe != nullptr);
  const url::Url adresse = hauptprogramm::adresse_bestimmen(argumente, ausgabe);
  std::fclose(ausgabe);
  const std::string meldung(puffer, laenge);
  std::free(puffer);

  const auto wieder = url::parse(adresse.href());
  check(wieder && wieder->href() == adresse.href());

  // Nothing, or exactly one line of ours.
  if (!meldung.empty()) {
    check(meldung.starts_with("App-Hülle: "));
    check(meldung.find('\n') == meldung.size() - 1);
    check(meldung.find('\r') == std::string::npos);
  }
  return 0;
}
