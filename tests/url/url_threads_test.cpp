// The parser keeps per-thread scratch buffers and one shared IDNA instance; parsing from
// several threads at once must give what one thread gives.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "url/url.h"

namespace {

std::string href_or_error(const char* input) {
  const auto result = url::parse(input);
  return result ? std::string(result->href()) : std::string(url::describe(result.error()));
}

TEST(ParseThreads, SameResultsAsOneThread) {
  const char* const inputs[] = {
      "https://www.example.com/a/b?c#d",
      "http://\u00F1and\u00FA.example/x",
      "http://EXAMPLE.com:80/./y/../z",
      "file:///C|/dir/../f",
      "http://[::ffff:1.2.3.4]/",
      "https://\xE2\x98\x95.example/",
      "sc:opaque path?q#f",
      "http://a b/",
      "https://xn--a.\xC3\x9F/",
      "http://1.2.3.4.5/",
  };
  std::vector<std::string> expected;
  for (const char* input : inputs) expected.push_back(href_or_error(input));

  std::vector<std::thread> threads;
  std::vector<int> mismatches(8, 0);
  for (std::size_t t = 0; t < mismatches.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 2000; ++round) {
        const std::size_t i = (round + t) % std::size(inputs);
        if (href_or_error(inputs[i]) != expected[i]) ++mismatches[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t t = 0; t < mismatches.size(); ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
