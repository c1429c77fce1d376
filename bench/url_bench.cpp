// url_bench FILE [ROUNDS]: parses every line of FILE as a URL without a base and prints
// the median time per URL and the throughput over several rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "url/url.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [ROUNDS]\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<std::string> lines;
  std::size_t bytes = 0;
  for (std::string line; std::getline(in, line);) {
    bytes += line.size();
    lines.push_back(std::move(line));
  }
  if (lines.empty()) {
    std::fprintf(stderr, "%s: no lines\n", argv[1]);
    return 2;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
  std::vector<double> ns_per_url;
  std::size_t sink = 0, failures = 0;
  for (int round = 0; round <= rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (const auto& line : lines) {
      const auto result = url::parse(line);
      if (result) {
        sink += result->href().size();
      } else {
        ++failures;
      }
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The first round warms caches and the parser's scratch buffers.
    if (round > 0) {
      ns_per_url.push_back(std::chrono::duration<double, std::nano>(elapsed).count() /
                           static_cast<double>(lines.size()));
    }
  }
  std::sort(ns_per_url.begin(), ns_per_url.end());
  const double median = ns_per_url[ns_per_url.size() / 2];
  const double mean_bytes = static_cast<double>(bytes) / static_cast<double>(lines.size());
  std::printf("%zu URLs, %.1f bytes on average, %zu failures per round, %d rounds\n", lines.size(),
              mean_bytes, failures / static_cast<std::size_t>(rounds + 1), rounds);
  std::printf("median %.1f ns/URL, %.1f MB/s (fastest round %.1f ns/URL)\n", median,
              mean_bytes / median * 1e3, ns_per_url.front());
  return sink == 0 ? 1 : 0;
}
