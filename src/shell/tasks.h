// The application's background tasks: every one the shell starts (App::spawn, the answer
// of a folder dialog) is counted here, and the end of the process gives up on those still
// running explicitly (end_process in shell.h). For the shell's own sources.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

namespace shell::detail {

class TaskSet {
 public:
  TaskSet();
  // Wraps a task so that the set counts it from now until it has ended and dropped what it
  // holds. The wrapper holds the set's count only, never the application.
  std::function<void()> enter(std::function<void()> task);
  std::size_t running() const;
  // Gives up on the tasks still running: they are not waited for, since one may wait for a
  // dialog that nobody answers or for a loop that has ended. Later tasks are not counted
  // as abandoned. Returns how many were given up.
  std::size_t abandon();

 private:
  struct Count {
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::size_t running = 0;
    bool abandoned = false;
  };
  std::shared_ptr<Count> count_;
};

// Work that the end of the process waits for, a short while: what an end in its middle
// would leave half done (a file being replaced), and which is quick.
class EndHolds {
 public:
  EndHolds();
  // Held until the returned object goes; empty once the end has begun, when the work is
  // not to begin.
  std::shared_ptr<const void> hold();
  // Closes, so that later holds are empty, and waits until nothing is held or the time is
  // up. Returns how many were still held.
  std::size_t wait_and_close(std::chrono::milliseconds longest);

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable released;
    std::size_t held = 0;
    bool closed = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace shell::detail
