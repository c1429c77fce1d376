// What a platform backend supplies to the neutral shell. Implemented by gtk/ (product),
// a Win32 backend later, and the headless backend of the tests.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>

#include "shell/shell.h"

namespace shell {

class Backend {
 public:
  virtual ~Backend() = default;

  // Event loop. post() may be called from any thread.
  virtual void post(std::function<void()> task) = 0;
  virtual bool on_loop_thread() const = 0;
  // Runs the loop on the calling thread; calls ready() once it runs. Returns the exit status.
  virtual int run(std::function<void()> ready) = 0;
  // Ends the loop; run() then returns status.
  virtual void quit(int status) = 0;

  // Per-user base folders; App joins the identifier onto config_base().
  virtual std::optional<Path> config_base() const = 0;
  virtual std::optional<Path> download_dir() const = 0;
  virtual std::optional<Path> home_dir() const = 0;

  // Called on the event-loop thread.
  virtual std::expected<void, Error> install_menu(const Menu& menu) = 0;
  virtual void menu_item_changed(const MenuItem& item) = 0;
  virtual std::expected<void, Error> create_window(App& app, WindowOptions options) = 0;
  // Shows the dialog; answer is called once, off the event-loop thread.
  virtual void show_folder_dialog(const FolderDialog& dialog, FolderAnswer answer) = 0;
  virtual std::expected<void, Error> open_url(std::string_view address) = 0;

  // Background task on a thread of its own. Detached by default: at exit the process does
  // not wait for a task that waits for a dialog. The test backend overrides it to know
  // when every task has ended.
  virtual void spawn(std::function<void()> task) { std::thread(std::move(task)).detach(); }
};

}  // namespace shell

namespace shell {

// Entry points a backend calls on the event-loop thread.

// A command call from a page: the access check first, then the command handler. The
// window, web view and page address are the engine's, never the page's own claims.
void dispatch_call(App& app, std::string_view window, std::string_view webview,
                   std::string_view page_address, Invocation invocation);
void dispatch_menu_event(App& app, std::string_view id);
bool facility_registered(const App& app, Facility facility);

}  // namespace shell
