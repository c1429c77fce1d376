#include "shell/progress.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "shell/app_core.h"

namespace shell {

void DownloadProgress::started(DownloadId id) {
  running_.try_emplace(id);
}

void DownloadProgress::received(DownloadId id, std::uint64_t bytes,
                                std::optional<std::uint64_t> total) {
  Running& download = running_[id];
  download.received = bytes;
  download.total = total;
}

void DownloadProgress::ended(DownloadId id, bool success, Clock::time_point now) {
  if (running_.erase(id) == 0) return;
  if (!success) failure_until_ = now + kFailureShown;
}

namespace {

std::uint64_t saturating_sum(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

}  // namespace

DownloadTally& DownloadTally::operator+=(const DownloadTally& other) {
  running = saturating_sum(running, other.running);
  unknown = saturating_sum(unknown, other.unknown);
  received = saturating_sum(received, other.received);
  total = saturating_sum(total, other.total);
  failing = failing || other.failing;
  return *this;
}

DownloadTally DownloadProgress::tally(Clock::time_point now) const {
  // One fraction of the bytes of all running downloads together, so that a large one
  // weighs as much as it takes; it is known only while every size is known.
  DownloadTally result;
  result.failing = failure_until_ && now < *failure_until_;
  for (const auto& [id, download] : running_) {
    DownloadTally one;
    one.running = 1;
    if (download.total) {
      one.total = *download.total;
      one.received = std::min(download.received, *download.total);
    } else {
      one.unknown = 1;
    }
    result += one;
  }
  return result;
}

DownloadIndicator indicator_of(const DownloadTally& tally) {
  DownloadIndicator result;
  result.running = static_cast<std::size_t>(
      std::min<std::uint64_t>(tally.running, std::numeric_limits<std::size_t>::max()));
  const bool known = tally.unknown == 0;
  // Whole steps, rounded down: full only when every byte is there. Each download adds no
  // more received bytes than its size, and a saturated sum keeps that order, so the
  // fraction never passes 1.
  const double fraction =
      tally.total == 0 ? 0
                       : std::floor(static_cast<double>(tally.received) /
                                    static_cast<double>(tally.total) * DownloadProgress::kSteps) /
                             DownloadProgress::kSteps;

  if (tally.failing) {
    // NOTE: A failure shows on a full bar when no size is known (or nothing runs any
    // more): an empty failed bar is not seen at all.
    result.state = DownloadIndicator::State::Failed;
    result.fraction = known && tally.running > 0 ? fraction : 1.0;
  } else if (tally.running == 0) {
    result.state = DownloadIndicator::State::Hidden;
  } else if (!known) {
    result.state = DownloadIndicator::State::Indeterminate;
  } else {
    result.state = DownloadIndicator::State::Progress;
    result.fraction = fraction;
  }
  return result;
}

std::optional<DownloadProgress::Clock::time_point> DownloadProgress::next_change(
    Clock::time_point now) const {
  if (failure_until_ && now < *failure_until_) return failure_until_;
  return std::nullopt;
}

namespace {

// Shows what changed, and waits for the end of a failure's time when there is one. At most
// one timer waits: a later failure moves the end, and the timer that fires early shows
// nothing new and waits again.
void refresh(App& app) {
  auto& core = app.core();
  auto& downloads = core.downloads;
  auto now = core.backend->now();
  DownloadTally tally = downloads.progress.tally(now);
  DownloadIndicator indicator = indicator_of(tally);
  if (indicator != downloads.shown) {
    downloads.shown = indicator;
    if (ProgressSink* sink = core.backend->download_progress_sink(core.context))
      sink->show_downloads(indicator, tally);
  }
  auto next = downloads.progress.next_change(now);
  if (!next || downloads.timer) return;
  downloads.timer = next;
  auto delay = std::chrono::ceil<std::chrono::milliseconds>(*next - now);
  // A weak handle: the timer must not keep the application alive after its end.
  std::weak_ptr<detail::AppCore> weak = app.weak_core();
  core.backend->post_after(delay, [weak] {
    auto core = weak.lock();
    if (!core) return;
    core->downloads.timer.reset();
    App app(core);
    refresh(app);
  });
}

}  // namespace

void download_started(App& app, DownloadId id) {
  app.core().downloads.progress.started(id);
  refresh(app);
}

void download_received(App& app, DownloadId id, std::uint64_t bytes,
                       std::optional<std::uint64_t> total) {
  app.core().downloads.progress.received(id, bytes, total);
  refresh(app);
}

void download_ended(App& app, DownloadId id, bool success) {
  auto& core = app.core();
  core.downloads.progress.ended(id, success, core.backend->now());
  refresh(app);
}

}  // namespace shell
