/*
 * Plays the part of a screen backend for tests, recording what the shell asks for and letting the
 * test supply the user's and the clock's side. The test, the loop thread and the worker threads
 * share one mutex and one condition variable. Posted tasks and started threads raise a count of
 * outstanding work when they are handed in and lower it when they are done, which is what waiting
 * for idle rests on. Hooks, tasks and dialog answers are called with the mutex released, because
 * they may call back into the backend. The harness builds an application on this backend and runs
 * its loop on a separate thread until it is stopped.
 */
#include "tests/headless/headless.h"

#include <condition_variable>
#include <memory>
#include <random>
#include <stdexcept>

namespace headless {

namespace {

// Lets a number of threads go on together. Not std::latch: with mingw, which has no futex,
// its wait can miss the wake-up for good.
class Treffpunkt {
 public:
  // The number has to match the threads that will arrive: with fewer, those waiting would never go
  // on.
  explicit Treffpunkt(std::size_t anzahl) : fehlend_(anzahl) {}
  void ankommen_und_warten() {
    std::unique_lock lock(mutex_);
    // With three threads, the first two bring the count to 2 and 1 and wait; the third brings it
    // to 0 and wakes them. Counting and checking happen under the same mutex, so a wake-up cannot
    // fall between the check and the wait.
    if (--fehlend_ == 0)
      alle_da_.notify_all();
    else
      alle_da_.wait(lock, [&] { return fehlend_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable alle_da_;
  std::size_t fehlend_;
};

}  // namespace

// Tries up to 100 random names and throws if each is taken. Other failures, such as a missing
// parent folder, throw at once from create_directory.
TempDir::TempDir() {
  // create_directory answers false for a folder that exists, so a name is never shared.
  std::random_device zufall;
  for (int versuch = 0; versuch < 100; ++versuch) {
    Path kandidat = std::filesystem::temp_directory_path() /
                    ("apphuelle-" + std::to_string(zufall()) + std::to_string(zufall()));
    if (std::filesystem::create_directory(kandidat)) {
      std::filesystem::permissions(kandidat, std::filesystem::perms::owner_all);
      path_ = kandidat;
      return;
    }
  }
  throw std::runtime_error("no temporary folder");
}

TempDir::~TempDir() {
  // With an error code, a file that cannot be removed does not throw out of the destructor, which
  // would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// Writes into the backend's own list under the backend's mutex, so it must not be called while
// that is held. The backend owns the sink, so the reference stays valid for the sink's life.
class HeadlessBackend::RecordingSink final : public shell::ProgressSink {
 public:
  explicit RecordingSink(HeadlessBackend& backend) : backend_(backend) {}
  void show_downloads(const shell::DownloadIndicator& indicator,
                      const shell::DownloadTally&) override {
    std::lock_guard lock(backend_.mutex_);
    backend_.indicators_.push_back(indicator);
  }

 private:
  HeadlessBackend& backend_;
};

HeadlessBackend::HeadlessBackend(Folders folders) : folders_(std::move(folders)) {}

HeadlessBackend::~HeadlessBackend() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    // The threads are taken out under the lock but joined without it: each one ends in
    // finished_one(), which needs the same mutex, so joining while holding it would never return.
    threads.swap(threads_);
  }
  for (auto& t : threads) {
    // The last handle of the application may be dropped on one of our own threads.
    if (t.get_id() == std::this_thread::get_id())
      t.detach();
    else if (t.joinable())
      t.join();
  }
}

void HeadlessBackend::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  // Counted from the moment of posting, so wait_idle() also waits for tasks still in the queue.
  ++outstanding_;
  queue_.push_back(std::move(task));
  // Wakes every waiter, because the loop and the test's waits share this condition variable with
  // different conditions; waking one could pick the wrong one.
  changed_.notify_all();
}

bool HeadlessBackend::on_loop_thread() const {
  // Reads an atomic instead of taking the mutex, since menu_item_changed() calls this while
  // holding it.
  return loop_thread_.load() == std::this_thread::get_id();
}

void HeadlessBackend::run(std::function<void()> ready) {
  // Set before ready(), so that the set-up step already counts as being on the loop thread.
  loop_thread_ = std::this_thread::get_id();
  ready();
  {
    std::lock_guard lock(mutex_);
    ready_ = true;
    changed_.notify_all();
  }
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return quit_ || !queue_.empty(); });
      // An empty queue here means quit was asked for. Tasks queued before that still run, so
      // quitting with two tasks left runs both first.
      if (queue_.empty()) break;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
    // Destroys what the task captured before the count goes down, so nothing of it is left when
    // wait_idle() returns.
    task = nullptr;
    finished_one();
  }
  std::lock_guard lock(mutex_);
  // An empty id matches no running thread, so on_loop_thread() answers false from here on.
  loop_thread_ = std::thread::id();
}

void HeadlessBackend::quit() {
  std::lock_guard lock(mutex_);
  quit_ = true;
  changed_.notify_all();
}

std::optional<Path> HeadlessBackend::user_folder(platform::UserFolder folder) const {
  std::lock_guard lock(mutex_);
  switch (folder) {
    case platform::UserFolder::ConfigurationBase:
      return folders_.config_base;
    case platform::UserFolder::Downloads:
      return folders_.downloads;
    case platform::UserFolder::Home:
      return folders_.home;
  }
  return std::nullopt;
}

void HeadlessBackend::install_menu(const shell::Menu& menu, const shell::MenuTexts&) {
  std::lock_guard lock(mutex_);
  menus_.push_back(menu);
}

void HeadlessBackend::menu_item_changed(const shell::MenuItem& item) {
  std::function<void(const shell::MenuItem&)> hook;
  {
    std::lock_guard lock(mutex_);
    labels_.push_back({item.id(), item.label(), on_loop_thread()});
    // Copied under the lock and called after it, so the hook may read the backend's records, which
    // already hold this change, or replace itself.
    hook = label_hook_;
  }
  if (hook) hook(item);
}

std::expected<void, shell::Error> HeadlessBackend::create_window(shell::App& app,
                                                                 shell::WindowOptions options) {
  CreationHook hook;
  // Copied first, because the window's constructor takes the options by non-const reference and
  // hands them on.
  std::string label = options.label;
  {
    std::lock_guard lock(mutex_);
    // The window is listed before the hook runs and stays listed even if the hook reports a
    // failure. It is built under the mutex, so its constructor must not call the backend's locking
    // methods.
    windows_.push_back(std::make_unique<HeadlessWindow>(app, options));
    hook = creation_hook_;
  }
  if (hook) return hook(app, label);
  return {};
}

void HeadlessBackend::show_folder_dialog(const shell::FolderDialog& dialog,
                                         shell::FolderAnswer answer) {
  std::unique_lock lock(mutex_);
  shown_.push_back(dialog);
  // A queued nullopt is an answer too; just an empty queue leaves the dialog open. An open dialog
  // does not itself count as outstanding work.
  if (scripted_.empty()) {
    open_.push_back({dialog, std::move(answer)});
    changed_.notify_all();
    return;
  }
  auto chosen = std::move(scripted_.front());
  scripted_.pop_front();
  // start_thread() takes the same mutex, which cannot be locked twice by one thread.
  lock.unlock();
  start_thread([answer = std::move(answer), chosen = std::move(chosen)] { answer(chosen); });
}

std::expected<void, shell::Error> HeadlessBackend::open_url(std::string_view address) {
  std::lock_guard lock(mutex_);
  opened_.emplace_back(address);
  return {};
}

void HeadlessBackend::spawn(std::function<void()> task) {
  start_thread(std::move(task));
}

shell::ProgressSink* HeadlessBackend::download_progress_sink(const shell::Context& context) {
  std::lock_guard lock(mutex_);
  // Made on the first request and reused afterwards, while the desktop id is overwritten by each
  // request.
  if (!sink_) sink_ = std::make_unique<RecordingSink>(*this);
  progress_desktop_id_ = context.desktop_id;
  return sink_.get();
}

std::chrono::steady_clock::time_point HeadlessBackend::now() const {
  std::lock_guard lock(mutex_);
  return clock_;
}

void HeadlessBackend::post_after(std::chrono::milliseconds delay, std::function<void()> task) {
  std::lock_guard lock(mutex_);
  timers_asked_.push_back(delay);
  // The due time is fixed from the clock as it stands now. Even a delay of zero waits for the next
  // advance_clock(), and until then wait_idle() does not wait for the timer.
  timers_.emplace(clock_ + delay, std::move(task));
}

void HeadlessBackend::advance_clock(std::chrono::milliseconds by) {
  std::vector<std::function<void()>> due;
  {
    std::lock_guard lock(mutex_);
    clock_ += by;
    // Takes in timers due exactly now: with timers at 2 and 5 seconds, moving from 0 to 2 releases
    // the first. Timers with the same due time keep the order they were asked for.
    auto end = timers_.upper_bound(clock_);
    for (auto it = timers_.begin(); it != end; ++it) due.push_back(std::move(it->second));
    timers_.erase(timers_.begin(), end);
  }
  // Posted after the lock is released, since post() takes it. A timer that one of these tasks asks
  // for counts from the moved clock, so a long step does not run a whole chain of timers.
  for (auto& task : due) post(std::move(task));
}

std::vector<shell::DownloadIndicator> HeadlessBackend::indicators() const {
  std::lock_guard lock(mutex_);
  return indicators_;
}
std::string HeadlessBackend::progress_desktop_id() const {
  std::lock_guard lock(mutex_);
  return progress_desktop_id_;
}
std::vector<std::chrono::milliseconds> HeadlessBackend::timers_asked() const {
  std::lock_guard lock(mutex_);
  return timers_asked_;
}
std::size_t HeadlessBackend::timers_waiting() const {
  std::lock_guard lock(mutex_);
  // A timer leaves this count when it falls due, even if its task is still in the queue.
  return timers_.size();
}

void HeadlessBackend::start_thread(std::function<void()> body) {
  std::lock_guard lock(mutex_);
  // Raised before the thread exists, so a wait_idle() right after this call cannot miss it.
  ++outstanding_;
  threads_.emplace_back([this, body = std::move(body)]() mutable {
    body();
    // Dropped before the count goes down: it may hold the application's handle.
    body = nullptr;
    finished_one();
  });
}

void HeadlessBackend::finished_one() {
  std::lock_guard lock(mutex_);
  // Must run exactly once for each post() or start_thread(); the count is unsigned and would wrap
  // below zero.
  --outstanding_;
  changed_.notify_all();
}

void HeadlessBackend::set_folders(Folders folders) {
  std::lock_guard lock(mutex_);
  folders_ = std::move(folders);
}

void HeadlessBackend::queue_dialog_answer(std::optional<Path> answer) {
  std::lock_guard lock(mutex_);
  // Applies to dialogs shown later; those already open keep waiting for answer_open_dialogs().
  scripted_.push_back(std::move(answer));
}

void HeadlessBackend::wait_for_open_dialogs(std::size_t count) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return open_.size() >= count; });
}

void HeadlessBackend::answer_open_dialogs(std::vector<std::optional<Path>> answers) {
  std::vector<OpenDialog> taken;
  {
    std::lock_guard lock(mutex_);
    // Checked before anything is taken, so the open dialogs are untouched when this throws. Fewer
    // answers are fine: with three dialogs and two answers, the newest stays open.
    if (answers.size() > open_.size()) throw std::logic_error("fewer dialogs open than answers");
    for (std::size_t i = 0; i < answers.size(); ++i) {
      taken.push_back(std::move(open_.front()));
      open_.pop_front();
    }
  }
  // Shared by the threads, because this method returns before they have met.
  auto together = std::make_shared<Treffpunkt>(answers.size());
  for (std::size_t i = 0; i < answers.size(); ++i) {
    start_thread([together, answer = std::move(taken[i].answer), chosen = std::move(answers[i])] {
      together->ankommen_und_warten();
      answer(chosen);
    });
  }
}

void HeadlessBackend::dismiss_open_dialogs() {
  // Declared outside the locked block, so the answers are destroyed after the mutex is released;
  // destroying them may run code that calls the backend.
  std::deque<OpenDialog> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(open_);
  }
}

void HeadlessBackend::on_label_change(std::function<void(const shell::MenuItem&)> hook) {
  std::lock_guard lock(mutex_);
  label_hook_ = std::move(hook);
}

void HeadlessBackend::on_create_window(CreationHook hook) {
  std::lock_guard lock(mutex_);
  creation_hook_ = std::move(hook);
}

std::vector<shell::FolderDialog> HeadlessBackend::dialogs_shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}
void HeadlessBackend::show_message(const shell::Message& message) {
  std::lock_guard lock(mutex_);
  messages_.push_back(message);
}

std::vector<shell::Message> HeadlessBackend::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::vector<std::string> HeadlessBackend::opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}
std::vector<shell::Menu> HeadlessBackend::menus() const {
  std::lock_guard lock(mutex_);
  return menus_;
}
std::vector<LabelChange> HeadlessBackend::label_changes() const {
  std::lock_guard lock(mutex_);
  return labels_;
}
std::vector<const HeadlessWindow*> HeadlessBackend::windows() const {
  std::lock_guard lock(mutex_);
  std::vector<const HeadlessWindow*> windows;
  // The windows are held by pointer, so these addresses stay valid when the list grows.
  for (const auto& window : windows_) windows.push_back(window.get());
  return windows;
}

std::future<Answer> HeadlessBackend::call(shell::App& app, shell::Caller caller,
                                          std::string command_literal, std::string arguments) {
  // Shared because std::function needs a copyable callable and a promise can only be moved. If the
  // shell drops the callback uncalled, the future reports a broken promise instead of waiting
  // forever.
  auto answer = std::make_shared<std::promise<Answer>>();
  auto future = answer->get_future();
  post([this, app, caller = std::move(caller), command_literal = std::move(command_literal),
        arguments = std::move(arguments), answer]() mutable {
    shell::receive_call(app, caller, command_literal, arguments, [this, answer](shell::Reply r) {
      answer->set_value({r.resolved, std::move(r.json), on_loop_thread()});
    });
  });
  return future;
}

void HeadlessBackend::close_window(shell::App& app, std::string label) {
  // Returns before the window is closed; wait_idle() shows when the effects are in place.
  post([app, label = std::move(label)]() mutable { shell::window_closed(app, label); });
}

void HeadlessBackend::choose_standard_item(shell::App& app, shell::StandardItem item) {
  post([app, item]() mutable { shell::dispatch_standard_item(app, item); });
}

void HeadlessBackend::wait_ready() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return ready_ || quit_; });
}

void HeadlessBackend::wait_idle() {
  std::unique_lock lock(mutex_);
  // Not for use inside a task or worker thread: that work is itself counted, so it would wait for
  // its own end.
  changed_.wait(lock, [&] { return outstanding_ == 0; });
}

namespace {

class AdmitAll final : public shell::AccessCheck {
 public:
  std::optional<std::string> refuse(std::string_view, std::string_view, std::string_view,
                                    const std::optional<url::Url>&) const override {
    // No reason for refusal means the call is admitted.
    return std::nullopt;
  }
};

}  // namespace

Harness::Harness(Folders folders, shell::Builder builder,
                 std::shared_ptr<const shell::AccessCheck> access) {
  auto backend = std::make_unique<HeadlessBackend>(std::move(folders));
  // Kept as a plain pointer before the ownership goes to the builder; the application holds the
  // backend from then on.
  backend_ = backend.get();
  shell::Context context;
  context.identifier = "test.app-huelle";
  context.product_name = "App-Hülle Test";
  context.desktop_id = "test.app-huelle";
  context.access = access ? std::move(access) : std::make_shared<AdmitAll>();
  auto app = builder.build(std::move(backend), std::move(context));
  // Thrown before the loop thread starts, so there is nothing to stop.
  if (!app) throw std::runtime_error(app.error().message);
  app_.emplace(std::move(*app));
  loop_ = std::thread([this, app = *app_] {
    auto ending = shell::run(app);
    std::lock_guard lock(status_mutex_);
    ending_ = std::move(ending);
    status_changed_.notify_all();
  });
  backend_->wait_ready();
}

Ending Harness::stop() {
  if (loop_.joinable()) {
    // Lets work in progress finish before the loop is told to quit. If the loop has already been
    // joined, this block is skipped, so stop() may be called again or after wait_for_end().
    backend_->wait_idle();
    backend_->quit();
    loop_.join();
  }
  std::lock_guard lock(status_mutex_);
  return *ending_;
}

Ending Harness::wait_for_end() {
  {
    std::unique_lock lock(status_mutex_);
    status_changed_.wait(lock, [&] { return ending_.has_value(); });
  }
  if (loop_.joinable()) loop_.join();
  // Read without the lock, since the one thread that writes it has been joined.
  return *ending_;
}

std::optional<Ending> Harness::wait_for_end(std::chrono::milliseconds patience) {
  {
    std::unique_lock lock(status_mutex_);
    // On giving up, the loop thread is left running and unjoined, so a later stop() can still end
    // it.
    if (!status_changed_.wait_for(lock, patience, [&] { return ending_.has_value(); }))
      return std::nullopt;
  }
  if (loop_.joinable()) loop_.join();
  return *ending_;
}

Harness::~Harness() {
  // The loop thread has to be joined before its member is destroyed, since destroying a joinable
  // std::thread ends the program.
  stop();
}

}  // namespace headless
