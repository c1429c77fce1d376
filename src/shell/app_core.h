// The application's shared core: what App handles point at. For the shell's own sources.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

#include "shell/backend.h"
#include "shell/progress.h"
#include "shell/tasks.h"

namespace shell::detail {

struct AppCore;

// Holds a window's changed state until it has rested for kWindowStateSettle, then hands it
// to the application's sink; what is still held when the window goes or the loop ends is
// handed over then. Only a state that differs from the last one handed over (or from the
// remembered one) goes out. On the event-loop thread only.
class StateKeeper : public std::enable_shared_from_this<StateKeeper> {
 public:
  StateKeeper(std::weak_ptr<AppCore> app, WindowStateSink sink,
              std::optional<WindowState> remembered)
      : app_(std::move(app)), sink_(std::move(sink)), written_(remembered) {}
  void changed(const WindowState& state);
  void flush();

 private:
  std::weak_ptr<AppCore> app_;
  WindowStateSink sink_;
  std::optional<WindowState> written_;
  std::optional<WindowState> pending_;
  std::uint64_t generation_ = 0;
};

struct AppCore {
  std::unique_ptr<Backend> backend;
  Context context;
  std::vector<Facility> facilities;
  MenuEventHandler menu_handler;
  CommandHandler command_handler;
  SetupStep setup;
  MenuTexts menu_texts;
  NoticeHandler notice_handler;
  EngineFailureHandler engine_failure_handler;
  // The engine lost after set-up, for good: the end of the run, as a failed set-up is.
  std::optional<Error> engine_failure;  // on the event-loop thread only

  mutable std::mutex registry_mutex;
  std::map<std::type_index, std::shared_ptr<void>> registry;

  // The labels of the windows that count as open, on the event-loop thread only. A window
  // counts from before the backend creates it, so that a close while the backend still
  // waits for its engine finds it.
  std::vector<std::string> open_windows;
  ShownProgress downloads;  // on the event-loop thread only
  // Every background task of the application, from any thread.
  TaskSet tasks;
  // The windows' state keepers, flushed when the loop ends; on the event-loop thread only.
  std::vector<std::weak_ptr<StateKeeper>> state_keepers;
  EndHolds end_holds;
  // Folder dialogs asked for and not yet answered (nor dropped by the backend).
  std::atomic<std::size_t> open_folder_dialogs{0};
};

}  // namespace shell::detail
