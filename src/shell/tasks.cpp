#include "shell/tasks.h"

namespace shell::detail {

TaskSet::TaskSet() : count_(std::make_shared<Count>()) {}

std::function<void()> TaskSet::enter(std::function<void()> task) {
  {
    std::lock_guard lock(count_->mutex);
    ++count_->running;
  }
  return [count = count_, task = std::move(task)]() mutable {
    task();
    // Dropped before the count goes down: it may hold the application's handle.
    task = nullptr;
    std::lock_guard lock(count->mutex);
    --count->running;
    count->changed.notify_all();
  };
}

std::size_t TaskSet::running() const {
  std::lock_guard lock(count_->mutex);
  return count_->running;
}

std::size_t TaskSet::abandon() {
  std::lock_guard lock(count_->mutex);
  count_->abandoned = true;
  return count_->running;
}

EndHolds::EndHolds() : state_(std::make_shared<State>()) {}

std::shared_ptr<const void> EndHolds::hold() {
  std::lock_guard lock(state_->mutex);
  if (state_->closed) return nullptr;
  ++state_->held;
  return std::shared_ptr<const void>(state_.get(), [state = state_](const void*) {
    std::lock_guard lock(state->mutex);
    --state->held;
    state->released.notify_all();
  });
}

std::size_t EndHolds::wait_and_close(std::chrono::milliseconds longest) {
  // Closed first: work that keeps starting anew would otherwise hold the end for the whole
  // while.
  std::unique_lock lock(state_->mutex);
  state_->closed = true;
  state_->released.wait_for(lock, longest, [&] { return state_->held == 0; });
  return state_->held;
}

}  // namespace shell::detail
