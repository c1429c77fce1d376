// A parse allocates its href and nothing else: the components are offsets into it, and the
// parser's working buffers are reused from one parse to the next.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "url/url.h"

namespace {
std::atomic<int> allocations{0};
}  // namespace

// The analyzer takes these replacements for callers of the global operators and reports the
// free as a second release.
// NOLINTBEGIN(clang-analyzer-cplusplus.NewDelete)
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
// NOLINTEND(clang-analyzer-cplusplus.NewDelete)

namespace {

TEST(ParseAllocations, OnlyTheHref) {
  const auto base = url::parse("https://example.org/a/b/c?q");
  ASSERT_TRUE(base);
  const struct {
    const char* input;
    bool with_base;
  } cases[] = {
      {"https://www.example.com/products/details/index.html?id=42&ref=abc#top", false},
      {"HTTPS://WWW.Example.COM:443/a/./b/../c/%7Efile?x=%20y#frag", false},
      {"http://user:pass@127.1:8080/a b/c", false},
      {"http://[2001:DB8:0:0::1]:8080/a/b", false},
      {"https://M%C3%BCnchen.example/a/.b/c?d", false},
      {"../other/path/with/several/segments?and=a&long=query", true},
  };
  for (const auto& c : cases) {
    const auto* b = c.with_base ? &*base : nullptr;
    (void)url::parse(c.input, b);  // warms this thread's buffers
    const int before = allocations.load();
    const auto parsed = url::parse(c.input, b);
    const int during = allocations.load() - before;
    ASSERT_TRUE(parsed) << c.input;
    EXPECT_EQ(during, 1) << c.input;
  }
}

}  // namespace
