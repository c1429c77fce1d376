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

}  // namespace shell::detail
