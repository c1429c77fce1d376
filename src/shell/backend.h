// What a platform backend supplies to the neutral shell. Implemented by gtk/ and win32/,
// and by the headless backend of the tests (tests/headless/).
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/system.h"
#include "shell/shell.h"

namespace shell {

class ProgressSink;

class Backend {
 public:
  virtual ~Backend() = default;

  // Event loop. post() may be called from any thread.
  virtual void post(std::function<void()> task) = 0;
  virtual bool on_loop_thread() const = 0;
  // Runs the loop on the calling thread; calls ready() once it runs.
  virtual void run(std::function<void()> ready) = 0;
  // Ends the loop; run() then returns. The first call counts, later ones change nothing.
  virtual void quit() = 0;

  // A per-user folder; App joins the identifier onto the configuration base. The system's
  // own (platform::user_folder) unless a backend gives folders of its own, as the tests' does.
  virtual std::optional<Path> user_folder(platform::UserFolder folder) const;

  // Called on the event-loop thread.
  // `texts`: the application's words for the standard entries and submenus.
  virtual void install_menu(const Menu& menu, const MenuTexts& texts) = 0;
  virtual void menu_item_changed(const MenuItem& item) = 0;
  virtual std::expected<void, Error> create_window(App& app, WindowOptions options) = 0;
  // Shows the dialog; answer is called once, on any thread (the shell carries it to a
  // background task of its own).
  virtual void show_folder_dialog(const FolderDialog& dialog, FolderAnswer answer) = 0;
  virtual std::expected<void, Error> open_url(std::string_view address) = 0;
  // Shows the message on the event-loop thread, owned by the first window if there is one.
  // Win32 returns once it is closed (its own loop keeps the shell's posted work running);
  // GTK at once.
  virtual void show_message(const Message& message) = 0;
  virtual EngineInfo engine_info() const = 0;

  // Starts a background task on a thread of its own. The application counts its tasks
  // (AppCore::tasks) and abandons those still running at the end (end_process), so the
  // thread is detached by default. The test backend overrides it to know when every
  // task has ended.
  virtual void spawn(std::function<void()> task) { std::thread(std::move(task)).detach(); }

  // The downloads' indicator (progress.h): where the platform shows it (nullptr: nowhere;
  // the context names the desktop entry), and the clock and the delayed task on the loop
  // that the shell times the display of a failure with. Called on the event-loop thread.
  virtual ProgressSink* download_progress_sink(const Context&) { return nullptr; }
  virtual std::chrono::steady_clock::time_point now() const {
    return std::chrono::steady_clock::now();
  }
  virtual void post_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
};

}  // namespace shell

namespace shell {

// Entry points a backend calls on the event-loop thread.

// One answer on its way to the page. `json` is always a JSON text: the command's value for
// a resolved call, the rejection text as a JSON string for a rejected one.
struct Reply {
  bool resolved = false;
  std::string json;
};
// Carries one answer to the page; called exactly once, on the event-loop thread.
using ReplySender = std::function<void(Reply)>;

// A call as the page's script sent it (the command name as a JSON string literal, the
// arguments' text) and what the engine says of its caller. The shell decides it and
// answers through `send`, whatever happens: refused, answered by the command, dropped
// unanswered, or failed on the way.
void receive_call(App& app, const Caller& caller, std::string_view command_literal,
                  std::string_view arguments, ReplySender send);
// The decision alone, for a call whose invocation is already built: the access check
// first, then the command handler.
void dispatch_call(App& app, const Caller& caller, Invocation invocation);

void dispatch_menu_event(App& app, std::string_view id);
// A standard entry was chosen: its menu event, and for Quit the end of the loop.
// The backend carries out every other entry's native action itself afterwards.
void dispatch_standard_item(App& app, StandardItem item);
// The answer to a permission request of a page, or to its asking for full screen: granted
// only to the window's page (calling_page) on an address whose origin is no opaque one,
// for the kinds the application's PermissionCheck grants there. Never a prompt: a backend
// answers the engine with this at once and keeps nothing of it.
bool permission_granted(const App& app, PermissionKind kind, const Caller& caller);
// A window of the application has closed; after the last one the loop ends.
void window_closed(App& app, std::string_view label);
bool facility_registered(const App& app, Facility facility);
// Something to tell that is no failure; the application reports it or not.
void report_notice(App& app, Notice notice);
// A window's engine failed after set-up and could not be started again: the application's
// handler tells the user, and the loop ends with the failure as run()'s result.
void engine_failed(App& app, Error error);

}  // namespace shell

namespace shell {

// Whether the engine must not take a window's top frame to `address`: a `file:` address,
// which no page of the web can start (the engine refuses that itself) but the engine
// starts on its own when a file that the page does not take is dropped onto the view. It
// would replace the page, and what the user has not saved with it. `window_address` is
// the address the window was created with: a window opened on a local file may go on to
// other local files. An address that does not parse is left to the engine.
bool top_level_navigation_refused(std::string_view window_address, std::string_view address);

}  // namespace shell
