#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <thread>

#include "shell/thread.h"

namespace {

#ifdef _WIN32
// The configuration thread: 8 MiB reserved for it, as the main thread gets, and it runs
// while the caller waits.
TEST(Thread, RunsWithTheStackAskedForAndIsWaitedFor) {
  constexpr std::size_t stapel = 8 * 1024 * 1024;
  ULONG_PTR unten = 0, oben = 0;
  std::thread::id faden;
  auto lauf = shell::run_on_thread_with_stack(stapel, [&] {
    GetCurrentThreadStackLimits(&unten, &oben);
    faden = std::this_thread::get_id();
  });
  ASSERT_TRUE(lauf) << lauf.error().message;
  EXPECT_NE(faden, std::this_thread::get_id());
  EXPECT_GE(oben - unten, stapel);
}
#endif

}  // namespace
