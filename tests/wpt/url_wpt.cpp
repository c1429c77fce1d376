// url_wpt FILE [KNOWN_FAILURES]: checks every case of a web-platform-tests data file,
// whose format is recognised from its content.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tests/wpt/wpt_runner.h"

namespace {

// Asked in this order; the first format that recognises the data runs, and no other after it.
const wpt::Format* const kFormats[] = {
    &wpt::kUrlTestData,
    &wpt::kToAscii,
    &wpt::kPercentEncoding,
    &wpt::kUrlPatternTestData,
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [KNOWN_FAILURES]\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The last argument turns exceptions off, so broken JSON comes back as a discarded value. Lone
  // surrogates have to go first, or the reader would refuse the whole file.
  const auto data = nlohmann::json::parse(wpt::replace_lone_surrogates(text), nullptr, false);
  if (data.is_discarded() || !data.is_array()) {
    std::fprintf(stderr, "%s is not a JSON array\n", argv[1]);
    return 2;
  }
  // Without a second argument the list compiled in through the macro applies.
  wpt::Reporter reporter(wpt::load_known_failures(argc > 2 ? argv[2] : URL_WPT_KNOWN_FAILURES));
  for (const auto* format : kFormats) {
    if (format->recognise(data)) {
      format->run(data, reporter);
      // The cases decide the exit status here, while 2 stands for a run that checked nothing.
      return reporter.finish();
    }
  }
  std::fprintf(stderr, "%s: unknown data format\n", argv[1]);
  return 2;
}
