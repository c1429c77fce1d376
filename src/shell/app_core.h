// The application's shared core: what App handles point at. For the shell's own sources.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

#include "shell/backend.h"
#include "shell/progress.h"
#include "shell/tasks.h"

namespace shell::detail {

struct AppCore {
  std::unique_ptr<Backend> backend;
  Context context;
  std::vector<Facility> facilities;
  MenuEventHandler menu_handler;
  CommandHandler command_handler;
  SetupStep setup;
  MenuTexts menu_texts;
  NoticeHandler notice_handler;

  mutable std::mutex registry_mutex;
  std::map<std::type_index, std::shared_ptr<void>> registry;

  // The labels of the windows that count as open, on the event-loop thread only. A window
  // counts from before the backend creates it, so that a close while the backend still
  // waits for its engine finds it.
  std::vector<std::string> open_windows;
  ShownProgress downloads;  // on the event-loop thread only
  // Every background task of the application, from any thread.
  TaskSet tasks;
  EndHolds end_holds;
  // Folder dialogs asked for and not yet answered (nor dropped by the backend).
  std::atomic<std::size_t> open_folder_dialogs{0};
};

}  // namespace shell::detail
