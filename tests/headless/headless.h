// A window-shell backend without a screen, for tests: a real event-loop thread, a
// scripted folder dialog, a recording opener, per-user folders wherever the test puts
// them, recorded menus and label changes, and windows kept on the shell's neutral record
// as a real backend keeps them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/backend.h"
#include "shell/progress.h"
#include "shell/shell.h"
#include "shell/window.h"

namespace headless {

using shell::Path;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const Path& path() const { return path_; }
  Path operator/(const Path& name) const { return path_ / name; }

 private:
  Path path_;
};

struct Folders {
  std::optional<Path> config_base;
  std::optional<Path> downloads;
  std::optional<Path> home;
};

// A bridge call's answer as the page would get it.
struct Answer {
  bool resolved;
  std::string json;
  bool on_loop_thread;  // where the backend was asked to send it
};

struct LabelChange {
  std::string id;
  std::string label;
  bool on_loop_thread;
};

// A window as the headless backend keeps it: the shell's record, as every backend keeps
// it, and beside it what a real backend would make native, as the options gave it.
struct HeadlessWindow {
  HeadlessWindow(const shell::App& app, shell::WindowOptions& options)
      : shared(app, options), address(options.address), title(options.title) {}
  shell::WindowRecord shared;
  std::string address;  // the one the window was created with
  std::string title;
};

class HeadlessBackend final : public shell::Backend {
 public:
  explicit HeadlessBackend(Folders folders);
  ~HeadlessBackend() override;

  void post(std::function<void()> task) override;
  bool on_loop_thread() const override;
  void run(std::function<void()> ready) override;
  void quit() override;

  std::optional<Path> user_folder(platform::UserFolder folder) const override;

  void install_menu(const shell::Menu& menu, const shell::MenuTexts& texts) override;
  void menu_item_changed(const shell::MenuItem& item) override;
  std::expected<void, shell::Error> create_window(shell::App& app,
                                                  shell::WindowOptions options) override;
  void show_folder_dialog(const shell::FolderDialog& dialog, shell::FolderAnswer answer) override;
  std::expected<void, shell::Error> open_url(std::string_view address) override;
  void show_message(const shell::Message& message) override;
  shell::EngineInfo engine_info() const override { return {"Headless", "1.0"}; }
  void spawn(std::function<void()> task) override;
  // The downloads' indicator is recorded; the shell's timers run on a clock of the test's
  // that stands still until the test moves it.
  shell::ProgressSink* download_progress_sink(const shell::Context& context) override;
  std::chrono::steady_clock::time_point now() const override;
  void post_after(std::chrono::milliseconds delay, std::function<void()> task) override;

  // --- For the test ---
  void set_folders(Folders folders);
  // The next dialog shown gets this answer at once (on a fresh thread).
  void queue_dialog_answer(std::optional<Path> answer);
  // Waits until this many dialogs without a queued answer are open.
  void wait_for_open_dialogs(std::size_t count);
  // Answers the open dialogs, oldest first, each on a fresh thread; the threads start
  // together.
  void answer_open_dialogs(std::vector<std::optional<Path>> answers);
  // Drops the open dialogs' answers uncalled, as a facility that could not show them.
  void dismiss_open_dialogs();
  // Runs on the event-loop thread inside every label change, after it is recorded.
  void on_label_change(std::function<void(const shell::MenuItem&)> hook);
  // Runs inside every window creation, after it is recorded, and gives its result: what a
  // backend whose creation waits for its engine meets meanwhile (the user closing the
  // window, the engine failing).
  using CreationHook =
      std::function<std::expected<void, shell::Error>(shell::App&, const std::string& label)>;
  void on_create_window(CreationHook hook);

  std::vector<shell::FolderDialog> dialogs_shown() const;
  std::vector<std::string> opened() const;
  std::vector<shell::Message> messages() const;
  std::vector<shell::Menu> menus() const;
  std::vector<LabelChange> label_changes() const;
  // Every window created, in order, kept for the life of the backend; the records are the
  // backend's own, for the event-loop thread, as a real backend's are.
  std::vector<const HeadlessWindow*> windows() const;

  // What a backend does for the page and the user, carried out on the event-loop thread: a
  // bridge call as the page's script sends it, with what the engine says of the caller; a
  // window closed by the user; a standard menu entry chosen.
  std::future<Answer> call(shell::App& app, shell::Caller caller, std::string command_literal,
                           std::string arguments = "{}");
  void close_window(shell::App& app, std::string label);
  void choose_standard_item(shell::App& app, shell::StandardItem item);

  // Moves the clock on; the timers then due run on the loop, earliest first (wait_idle()
  // waits for them).
  void advance_clock(std::chrono::milliseconds by);
  // Every indicator shown, in order, and the desktop id the sink was asked for with.
  std::vector<shell::DownloadIndicator> indicators() const;
  std::string progress_desktop_id() const;
  // The delays of the timers asked for, in order, and how many have not run yet.
  std::vector<std::chrono::milliseconds> timers_asked() const;
  std::size_t timers_waiting() const;

  // Waits until the set-up has run.
  void wait_ready();
  // Waits until no posted work, background task or dialog answer is left. A background
  // task waiting for an unanswered dialog is still running.
  void wait_idle();

 private:
  void start_thread(std::function<void()> body);
  void finished_one();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Folders folders_;
  std::deque<std::function<void()>> queue_;
  bool quit_ = false;
  bool ready_ = false;
  std::atomic<std::thread::id> loop_thread_{};
  std::size_t outstanding_ = 0;
  std::vector<std::thread> threads_;

  std::deque<std::optional<Path>> scripted_;
  struct OpenDialog {
    shell::FolderDialog dialog;
    shell::FolderAnswer answer;
  };
  std::deque<OpenDialog> open_;
  std::vector<shell::FolderDialog> shown_;
  std::vector<std::string> opened_;
  std::vector<shell::Message> messages_;
  std::vector<shell::Menu> menus_;
  std::vector<LabelChange> labels_;
  std::vector<std::unique_ptr<HeadlessWindow>> windows_;
  std::function<void(const shell::MenuItem&)> label_hook_;
  CreationHook creation_hook_;

  class RecordingSink;
  std::unique_ptr<RecordingSink> sink_;
  std::chrono::steady_clock::time_point clock_{};
  std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> timers_;
  std::vector<std::chrono::milliseconds> timers_asked_;
  std::vector<shell::DownloadIndicator> indicators_;
  std::string progress_desktop_id_;
};

// An application on the headless backend with its loop running on a thread of its own
// until the harness ends.
// How shell::run ended: by itself, or with the set-up step's failure.
using Ending = std::expected<void, shell::Error>;

class Harness {
 public:
  // Without an access check every call is admitted.
  explicit Harness(Folders folders, shell::Builder builder = {},
                   std::shared_ptr<const shell::AccessCheck> access = nullptr);
  ~Harness();

  shell::App& app() { return *app_; }
  HeadlessBackend& backend() { return *backend_; }

  // Runs f on the event-loop thread and waits for it, as the shell runs its handlers.
  void on_loop(const std::function<void()>& f) { app_->run_on_loop(f); }
  void wait_idle() { backend_->wait_idle(); }
  // Ends the loop and gives how it ended (the set-up's failure, for instance).
  Ending stop();
  // Waits until the loop ends by itself (the last window closed, quit) and gives how.
  Ending wait_for_end();
  // The same, giving up after a while: nullopt while the loop still runs.
  std::optional<Ending> wait_for_end(std::chrono::milliseconds patience);

 private:
  HeadlessBackend* backend_;
  std::optional<shell::App> app_;
  std::thread loop_;
  std::optional<Ending> ending_;
  std::mutex status_mutex_;
  std::condition_variable status_changed_;
};

}  // namespace headless
