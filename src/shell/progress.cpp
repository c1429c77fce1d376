#include "shell/progress.h"

#include <algorithm>
#include <cmath>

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

DownloadIndicator DownloadProgress::indicator(Clock::time_point now) const {
  DownloadIndicator result;
  result.running = running_.size();
  const bool failing = failure_until_ && now < *failure_until_;

  // One fraction of the bytes of all running downloads together, so that a large one
  // weighs as much as it takes; it is known only while every size is known.
  bool known = true;
  std::uint64_t received = 0, total = 0;
  for (const auto& [id, download] : running_) {
    if (!download.total) {
      known = false;
      continue;
    }
    total += *download.total;
    received += std::min(download.received, *download.total);
  }
  // Whole steps, rounded down: full only when every byte is there.
  double fraction =
      total == 0 ? 0
                 : std::floor(static_cast<double>(received) / static_cast<double>(total) * kSteps) /
                       kSteps;

  if (failing) {
    // NOTE: A failure shows on a full bar when no size is known (or nothing runs any
    // more): an empty failed bar is not seen at all.
    result.state = DownloadIndicator::State::Failed;
    result.fraction = known && !running_.empty() ? fraction : 1.0;
  } else if (running_.empty()) {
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
  DownloadIndicator indicator = downloads.progress.indicator(now);
  if (indicator != downloads.shown) {
    downloads.shown = indicator;
    if (ProgressSink* sink = core.backend->download_progress_sink(core.context))
      sink->show_downloads(indicator);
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
