// The downloads' indicator: several downloads become one fraction, or an indeterminate
// one, and a count; a failure is shown for a while; nothing once nothing runs. First the
// rule itself, then through the shell as a backend reports downloads and shows the result.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "shell/progress.h"
#include "tests/headless/headless.h"

namespace shell {
// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of
// DownloadIndicator; a failed comparison then prints readable fields, with the state as its
// number.
void PrintTo(const DownloadIndicator& d, std::ostream* out) {
  *out << "{state " << static_cast<int>(d.state) << ", " << d.fraction << ", " << d.running << "}";
}
}  // namespace shell

namespace {

using shell::DownloadIndicator;
using shell::DownloadProgress;
using State = DownloadIndicator::State;
using std::chrono::milliseconds;

// The expectations follow this constant instead of a fixed time, but it has to be longer than the
// 1000 ms at which some steps below look at a failure still showing.
constexpr auto kShown = DownloadProgress::kFailureShown;

// Counts from the clock's epoch, so the rule is tested on made-up times and no test has to sleep.
DownloadProgress::Clock::time_point at(milliseconds ms) {
  return DownloadProgress::Clock::time_point{} + ms;
}

// One row of the table: the events go into a fresh DownloadProgress, which is then asked once, as
// of looked_at. The expected braces hold state, fraction and running count, in that order.
struct Case {
  std::string name;
  std::function<void(DownloadProgress&)> events;  // at time 0 unless they say otherwise
  milliseconds looked_at;
  DownloadIndicator expected;
};

TEST(DownloadProgress, TheRule) {
  const std::vector<Case> cases = {
      {"nothing ever ran", [](DownloadProgress&) {}, milliseconds(0), {State::Hidden, 0, 0}},
      {"started, size not yet said",
       [](DownloadProgress& p) { p.started(1); },
       milliseconds(0),
       {State::Indeterminate, 0, 1}},
      {"one of known size",
       [](DownloadProgress& p) {
         p.started(1);
         p.received(1, 50, 200);
       },
       milliseconds(0),
       {State::Progress, 0.25, 1}},
      {"two weighed by their bytes, rounded down to whole percent",
       [](DownloadProgress& p) {
         // No started() came before: received() alone is enough for a download to count as
         // running. The sum is 50 of 400 bytes, 12.5 %, cut to 0.12; averaging the two percentages
         // would give 0.25.
         p.received(1, 50, 100);
         p.received(2, 0, 300);
       },
       milliseconds(0),
       {State::Progress, 0.12, 2}},
      {"full only when every byte is there",
       [](DownloadProgress& p) { p.received(1, 999, 1000); },
       milliseconds(0),
       {State::Progress, 0.99, 1}},
      {"more bytes than said counts as full",
       [](DownloadProgress& p) {
         // The surplus is cut to the stated size before adding: 100 of 200 bytes is 0.5, where the
         // raw 500 of 200 would give 2.5.
         p.received(1, 500, 100);
         p.received(2, 0, 100);
       },
       milliseconds(0),
       {State::Progress, 0.5, 2}},
      {"one size unknown makes the whole indeterminate",
       [](DownloadProgress& p) {
         p.received(1, 50, 100);
         p.received(2, 10, std::nullopt);
       },
       milliseconds(0),
       {State::Indeterminate, 0, 2}},
      {"a finished one leaves the sum",
       [](DownloadProgress& p) {
         p.received(1, 100, 100);
         p.received(2, 10, 100);
         // Its bytes leave both sums, so 10 of 100 remains; had they stayed, the bar would show
         // 110 of 200.
         p.ended(1, true, at(milliseconds(0)));
       },
       milliseconds(0),
       {State::Progress, 0.1, 1}},
      {"the last one finished: nothing shown",
       [](DownloadProgress& p) {
         p.received(1, 100, 100);
         p.ended(1, true, at(milliseconds(0)));
       },
       milliseconds(0),
       {State::Hidden, 0, 0}},
      {"a failure alone, on a full bar",
       [](DownloadProgress& p) {
         p.received(1, 10, 100);
         // With no download left running there is no fraction to show, hence the full bar and a
         // count of 0. The look is one millisecond before the failure's time is up.
         p.ended(1, false, at(milliseconds(0)));
       },
       kShown - milliseconds(1),
       {State::Failed, 1.0, 0}},
      {"a failure's time over: nothing",
       [](DownloadProgress& p) {
         p.received(1, 10, 100);
         // Looked at exactly kShown after the failure: the end instant itself no longer belongs to
         // the time shown.
         p.ended(1, false, at(milliseconds(0)));
       },
       kShown,
       {State::Hidden, 0, 0}},
      {"a failure beside a running one keeps its fraction",
       [](DownloadProgress& p) {
         p.received(1, 10, 100);
         p.received(2, 30, 100);
         // The failed download's 10 of 100 is dropped as well, leaving 0.3 and not 40 of 200.
         p.ended(1, false, at(milliseconds(0)));
       },
       milliseconds(1000),
       {State::Failed, 0.3, 1}},
      {"after the failure the running one's progress again",
       [](DownloadProgress& p) {
         p.received(1, 10, 100);
         p.received(2, 30, 100);
         p.ended(1, false, at(milliseconds(0)));
       },
       kShown,
       {State::Progress, 0.3, 1}},
      {"a failure beside one of unknown size, then indeterminate again",
       [](DownloadProgress& p) {
         p.received(1, 10, 100);
         p.received(2, 30, std::nullopt);
         p.ended(1, false, at(milliseconds(0)));
       },
       kShown,
       {State::Indeterminate, 0, 1}},
      {"a second failure shows anew for the whole time",
       [](DownloadProgress& p) {
         p.started(1);
         p.started(2);
         p.ended(1, false, at(milliseconds(0)));
         // The later failure moves the end to 2000 ms plus kShown; counted from the first one, it
         // would be over long before this look.
         p.ended(2, false, at(milliseconds(2000)));
       },
       milliseconds(2000) + kShown - milliseconds(1),
       {State::Failed, 1.0, 0}},
      {"the end of a download never started shows no failure",
       [](DownloadProgress& p) { p.ended(7, false, at(milliseconds(0))); },
       milliseconds(0),
       {State::Hidden, 0, 0}},
      // Sizes come from servers and may be anything: a sum that wrapped round made 1200 %.
      {"claimed sizes whose sum overflows",
       [](DownloadProgress& p) {
         // In 64 bits the maximum plus 2 wraps to 1, and 12 received bytes over 1 is the 1200 %.
         // Against the true sum, 12 bytes round down to 0.
         p.received(1, 10, std::numeric_limits<std::uint64_t>::max());
         p.received(2, 2, 2);
       },
       milliseconds(0),
       {State::Progress, 0, 2}},
      {"claimed sizes whose sum overflows, every byte there",
       [](DownloadProgress& p) {
         // Here the received bytes overflow as well as the sizes, and the result must still be
         // exactly full, not 0.99.
         p.received(1, std::numeric_limits<std::uint64_t>::max(),
                    std::numeric_limits<std::uint64_t>::max());
         p.received(2, 7, 7);
       },
       milliseconds(0),
       {State::Progress, 1.0, 2}},
      {"an empty file of known size",
       [](DownloadProgress& p) { p.received(1, 0, std::optional<std::uint64_t>(0)); },
       milliseconds(0),
       {State::Progress, 0, 1}},
  };
  for (const auto& c : cases) {
    DownloadProgress progress;
    c.events(progress);
    DownloadIndicator got = progress.indicator(at(c.looked_at));
    EXPECT_EQ(got.state, c.expected.state) << c.name;
    // Compared with a tolerance of a few units in the last place, since values such as 0.12 and
    // 0.3 have no exact binary form.
    EXPECT_DOUBLE_EQ(got.fraction, c.expected.fraction) << c.name;
    EXPECT_EQ(got.running, c.expected.running) << c.name;
  }
}

TEST(DownloadProgress, ChangesByTimeOnlyWhileAFailureIsShown) {
  DownloadProgress progress;
  progress.received(1, 10, 100);
  // A running download changes the indicator only through further events, so there is no time to
  // wait for.
  EXPECT_EQ(progress.next_change(at(milliseconds(0))), std::nullopt);
  progress.ended(1, false, at(milliseconds(500)));
  // The answer is a point in time, not a remaining duration: the failure at 500 ms plus kShown,
  // whatever the moment of asking.
  EXPECT_EQ(progress.next_change(at(milliseconds(600))), at(milliseconds(500) + kShown));
  // At the end instant nothing is pending any more; an answer equal to now would make a caller set
  // a timer of zero length.
  EXPECT_EQ(progress.next_change(at(milliseconds(500) + kShown)), std::nullopt);
}

// Through the shell: what the backend's sink is shown, and only when it changes.
TEST(DownloadIndicatorSeam, ShowsChangesAndEndsAFailureByTheBackendsTimer) {
  // Declared before the harness, so it is destroyed after it and outlives the harness that was
  // given its path.
  headless::TempDir dir;
  headless::Harness harness({dir.path(), dir.path(), dir.path()});
  auto& backend = harness.backend();
  auto& app = harness.app();
  harness.on_loop([&] {
    shell::download_started(app, 1);
    shell::download_received(app, 1, 0, 1000);
    shell::download_received(app, 1, 5, 1000);  // still 0 %: nothing new to show
    shell::download_received(app, 1, 500, 1000);
    shell::download_started(app, 2);
    shell::download_received(app, 2, 100, std::nullopt);
    shell::download_ended(app, 2, false);
  });
  EXPECT_EQ(backend.progress_desktop_id(), "test.app-huelle");
  // Seven calls, five entries: 5 of 1000 bytes still rounds down to 0 %, and the 100 bytes of
  // unknown size leave the indicator at indeterminate with two running.
  std::vector<DownloadIndicator> expected = {
      {State::Indeterminate, 0, 1}, {State::Progress, 0, 1}, {State::Progress, 0.5, 1},
      {State::Indeterminate, 0, 2}, {State::Failed, 0.5, 1},
  };
  EXPECT_EQ(backend.indicators(), expected);
  EXPECT_EQ(backend.timers_asked(), std::vector<milliseconds>{kShown});

  // A second failure while the first is shown moves the end; the one timer that waits
  // fires at the first end, shows nothing new and waits again.
  backend.advance_clock(milliseconds(1000));
  harness.on_loop([&] {
    shell::download_started(app, 3);
    shell::download_ended(app, 3, false);
  });
  // (While the new one's size is unknown the failure shows on a full bar.)
  expected.push_back({State::Failed, 1.0, 2});
  // With download 3 gone, only download 1 counts again, at 500 of 1000 bytes, so the failure shows
  // beside its 0.5.
  expected.push_back({State::Failed, 0.5, 1});
  // Brings the clock to kShown after the first failure, when the first timer is due; the second
  // failure, 1000 ms later, still has 1000 ms to run.
  backend.advance_clock(kShown - milliseconds(1000));
  harness.wait_idle();
  EXPECT_EQ(backend.indicators(), expected);
  // The second wait is only the remainder, and the second failure asked for no timer of its own
  // when it happened.
  EXPECT_EQ(backend.timers_asked(), (std::vector<milliseconds>{kShown, milliseconds(1000)}));

  backend.advance_clock(milliseconds(1000));
  harness.wait_idle();
  // The failure's time ends without any download event; the timer alone brings back the progress
  // of download 1.
  expected.push_back({State::Progress, 0.5, 1});
  EXPECT_EQ(backend.indicators(), expected);
  EXPECT_EQ(backend.timers_waiting(), 0u);

  // The last one done: cleared, and no timer left behind.
  harness.on_loop([&] {
    shell::download_received(app, 1, 1000, 1000);
    shell::download_ended(app, 1, true);
  });
  // The last bytes show a full bar first; the successful end then hides it at once and, unlike a
  // failure, needs no timer.
  expected.push_back({State::Progress, 1.0, 1});
  expected.push_back({State::Hidden, 0, 0});
  EXPECT_EQ(backend.indicators(), expected);
  EXPECT_EQ(backend.timers_waiting(), 0u);
}

}  // namespace
