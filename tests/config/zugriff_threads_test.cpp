// The policy is shared read-only by every thread that asks; no decision may disturb
// another's.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "config/adressen.h"
#include "config/zugriff.h"

namespace konfiguration {
namespace {

// Four threads put 2000 questions each to one policy object, switching between a page on port 8100
// that must be admitted and one on 8101 that must be refused. Mismatches raise a shared atomic
// counter, which is read only after the joins.
TEST(ZugriffThreads, ConcurrentDecisionsAgree) {
  auto frontend = url::parse(ADRESSE_BETA);
  auto policy = zugriff_erstellen(*frontend);
  ASSERT_TRUE(policy.has_value());
  const policy::AccessPolicy& p = **policy;
  const std::optional<url::Url> zugelassen = *url::parse("http://localhost:8100/x");
  const std::optional<url::Url> abgelehnt = *url::parse("http://localhost:8101/x");
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        // Adding t offsets the threads: at i = 0, threads 0 and 2 expect admission while 1 and 3
        // expect refusal.
        bool admitted_expected = (i + t) % 2 == 0;
        const auto& page = admitted_expected ? zugelassen : abgelehnt;
        auto d = p.decide("exportordner_lesen", "haupt", "haupt", page);
        if (d.has_value() != admitted_expected) ++wrong;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace konfiguration
