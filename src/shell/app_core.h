// The application's shared core: what App handles point at. For the shell's own sources.
#pragma once

#include <map>
#include <mutex>
#include <typeindex>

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

  std::size_t open_windows = 0;  // on the event-loop thread only
  ShownProgress downloads;
  // Every background task of the application, from any thread.
  TaskSet tasks;  // on the event-loop thread only
};

}  // namespace shell::detail
