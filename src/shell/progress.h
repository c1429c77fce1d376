// The running downloads as one indicator, for where the platform shows browsers' downloads
// (the taskbar button, the dock's launcher entry). Nothing is drawn in a window. The rule
// lives here once; a backend reports the engine's download events and shows the result.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

#include "shell/shell.h"

namespace shell {

// What the platform is to show of the downloads now.
struct DownloadIndicator {
  enum class State {
    Hidden,         // nothing runs, nothing failed a moment ago
    Progress,       // every running download's size is known: `fraction` of their sum
    Indeterminate,  // at least one running download's size is unknown
    Failed,         // a download failed a moment ago; `fraction` as it was, or full
  };
  State state = State::Hidden;
  double fraction = 0;      // 0..1, in steps of 1 / DownloadProgress::kSteps
  std::size_t running = 0;  // downloads started and not ended
  bool operator==(const DownloadIndicator&) const = default;
};

// What one process's indicator is made of. Where several processes share one place on
// the platform (a dock's launcher entry), each tells the others its own tally, and the
// sum of all gives the indicator they show together.
struct DownloadTally {
  std::uint64_t running = 0;   // downloads started and not ended
  std::uint64_t unknown = 0;   // of those, how many have no known size
  std::uint64_t received = 0;  // bytes of those with a known size, at most that size each
  std::uint64_t total = 0;     // their sizes
  bool failing = false;        // a failure is being shown
  // Saturating, so that sizes a server claims cannot wrap the sum round.
  DownloadTally& operator+=(const DownloadTally& other);
  bool operator==(const DownloadTally&) const = default;
};

DownloadIndicator indicator_of(const DownloadTally& tally);

// Shows the indicator; implemented by each backend, on its event-loop thread. Called only
// when what is shown changes; `tally` is this process's, what the indicator was made of.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void show_downloads(const DownloadIndicator& indicator, const DownloadTally& tally) = 0;
};

// The aggregation of several downloads into one indicator.
class DownloadProgress {
 public:
  using Clock = std::chrono::steady_clock;
  // How long a failure is shown; a failure during that time shows it anew for as long.
  static constexpr std::chrono::milliseconds kFailureShown{3000};
  // The fraction in whole percent: finer steps would only send more updates to the
  // platform than a taskbar button or a dock icon can show.
  static constexpr int kSteps = 100;

  void started(DownloadId id);
  // The bytes received so far, and the whole size when the engine knows it. A download
  // not yet started counts as started.
  void received(DownloadId id, std::uint64_t bytes, std::optional<std::uint64_t> total);
  // The end of a download; a failure (or a cancel) is shown for kFailureShown. An end of a
  // download never started changes nothing.
  void ended(DownloadId id, bool success, Clock::time_point now);

  DownloadTally tally(Clock::time_point now) const;
  DownloadIndicator indicator(Clock::time_point now) const { return indicator_of(tally(now)); }
  // The next moment at which the indicator changes by time alone (a failure's time is
  // over), or nullopt.
  std::optional<Clock::time_point> next_change(Clock::time_point now) const;

 private:
  struct Running {
    std::uint64_t received = 0;
    std::optional<std::uint64_t> total;
  };
  std::map<DownloadId, Running> running_;
  std::optional<Clock::time_point> failure_until_;
};

// Entry points a backend calls on the event-loop thread, for every download of the
// engine, whichever window or hook it has: its start, each report of its bytes (`total`
// nullopt while the engine does not know the size) and its end, once. The shell shows
// the result through the backend's download_progress_sink().
void download_started(App& app, DownloadId id);
void download_received(App& app, DownloadId id, std::uint64_t bytes,
                       std::optional<std::uint64_t> total);
void download_ended(App& app, DownloadId id, bool success);

namespace detail {

// The shell's side of the indicator: the rule's state, what was shown last, and the one
// timer waiting for a failure's time to end.
struct ShownProgress {
  DownloadProgress progress;
  DownloadIndicator shown;
  std::optional<DownloadProgress::Clock::time_point> timer;
};

}  // namespace detail

}  // namespace shell
