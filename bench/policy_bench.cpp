// policy_bench [ROUNDS]: the time of one access decision after start-up, for calls that
// are admitted and calls that are refused, as the median over rounds of many calls. A
// decision includes what the shell does first: parsing the caller's address once.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "config/konfiguration.h"

namespace {

// Times refuse() and decide() of the configured access check for a fixed table of calls and prints
// one row of nanoseconds per call. The configuration is built once; for each table entry main
// fills a shell::Caller and hands two lambdas to a local median helper. Both lambdas call
// shell::calling_page inside the timed loop, so its cost is part of both columns.
struct Call {
  const char* name;
  std::string_view command, window, page;
};

// The foreign page carries the first entry's host in its query string, while its own host is a
// different one.
const Call kCalls[] = {
    {"zugelassen, eigene Inhalte (beta)", "exportordner_lesen", "haupt",
     "https://beta.orvane.app/projekte/42?ansicht=liste"},
    {"zugelassen, lokale Vorschau", "exportordner_waehlen", "haupt",
     "http://127.0.0.1:8100/?vorschau=1"},
    {"abgelehnt, fremde Seite", "exportordner_lesen", "haupt",
     "https://evil.example/?u=https://beta.orvane.app/"},
    {"abgelehnt, anderer Port", "exportordner_lesen", "haupt", "http://localhost:8101/"},
    {"abgelehnt, anderes Fenster", "exportordner_lesen", "neben", "https://beta.orvane.app/"},
    {"abgelehnt, unbekannter Befehl", "dialog:oeffnen", "haupt", "https://beta.orvane.app/"},
};

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number; the lower bound of 1 guarantees a counted sample.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  auto kontext = konfiguration::konfiguration_erstellen();
  if (!kontext) {
    std::fprintf(stderr, "Konfiguration: %s\n", kontext.error().text.c_str());
    return 1;
  }
  const shell::AccessCheck& check = *kontext->access;
  constexpr int kCallsPerRound = 200000;
  std::printf("%-34s %12s %12s\n", "Aufruf", "refuse() ns", "decide() ns");
  for (const Call& call : kCalls) {
    std::size_t sink = 0;
    // Runs one round more than it counts: the default 15 means 16 passes and 15 samples, of which
    // index 7 is the middle.
    auto median = [&](auto&& decide_once) {
      std::vector<double> ns;
      for (int round = 0; round <= rounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCallsPerRound; ++i) sink += decide_once();
        auto end = std::chrono::steady_clock::now();
        if (round > 0)  // the first round warms caches up
          ns.push_back(std::chrono::duration<double, std::nano>(end - start).count() /
                       kCallsPerRound);
      }
      std::sort(ns.begin(), ns.end());
      return ns[ns.size() / 2];
    };
    shell::Caller caller;
    caller.window = caller.webview = call.window;
    caller.document_address = call.page;
    caller.top_frame = true;
    double refuse_ns = median([&] {
      return check.refuse(call.command, call.window, call.window, shell::calling_page(caller))
                     .has_value()
                 ? 1u
                 : 0u;
    });
    // Adds the size of the result, or 0 when there is none, so the outcome of each call feeds
    // sink.
    double decide_ns = median([&] {
      auto d = kontext->access->decide(call.command, call.window, call.window,
                                       shell::calling_page(caller));
      return d ? d->size() : 0u;
    });
    std::printf("%-34s %12.1f %12.1f\n", call.name, refuse_ns, decide_ns);
    // Reading sink here keeps the sums in use, so the optimiser cannot drop them as dead.
    if (sink == 0xFFFFFFFF) std::puts("");
  }
  return 0;
}
