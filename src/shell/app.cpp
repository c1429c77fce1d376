#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

#include "shell/app_core.h"

namespace shell {

App::App(std::shared_ptr<detail::AppCore> core) : core_(std::move(core)) {}

bool App::manage_erased(std::type_index type, std::shared_ptr<void> state) {
  std::lock_guard lock(core_->registry_mutex);
  return core_->registry.emplace(type, std::move(state)).second;
}

std::shared_ptr<void> App::state_erased(std::type_index type) const {
  std::lock_guard lock(core_->registry_mutex);
  auto it = core_->registry.find(type);
  return it == core_->registry.end() ? nullptr : it->second;
}

std::optional<Path> Backend::user_folder(platform::UserFolder folder) const {
  return platform::user_folder(folder);
}

std::optional<Path> App::config_dir() const {
  auto base = core_->backend->user_folder(platform::UserFolder::ConfigurationBase);
  if (!base) return std::nullopt;
  return *base / core_->context.identifier;
}
std::optional<Path> App::download_dir() const {
  return core_->backend->user_folder(platform::UserFolder::Downloads);
}
std::optional<Path> App::home_dir() const {
  return core_->backend->user_folder(platform::UserFolder::Home);
}

std::shared_ptr<MenuItem> App::create_menu_item(std::string id, std::string label, bool enabled) {
  return std::make_shared<MenuItem>(core_, std::move(id), std::move(label), enabled);
}

std::shared_ptr<Separator> App::create_separator() {
  return std::make_shared<Separator>();
}

Menu App::default_menu() {
  const auto& titles = core_->menu_texts.submenu_titles;
  Menu menu;
  auto submenu = [&](std::string_view id, std::string text, std::vector<MenuEntry> items) {
    menu.items.push_back(
        std::make_shared<Submenu>(std::string(id), std::move(text), std::move(items)));
  };
  submenu(SUBMENU_FILE, titles[0], {StandardItem::CloseWindow, StandardItem::Quit});
  submenu(SUBMENU_EDIT, titles[1],
          {StandardItem::Undo, StandardItem::Redo, std::make_shared<Separator>(), StandardItem::Cut,
           StandardItem::Copy, StandardItem::Paste, StandardItem::SelectAll});
  submenu(SUBMENU_WINDOW, titles[2], {StandardItem::Minimize, StandardItem::Maximize});
  submenu(SUBMENU_HELP, titles[3], {});
  return menu;
}

void App::set_app_menu(Menu menu) {
  run_on_loop([&] { core_->backend->install_menu(menu, core_->menu_texts); });
}

namespace {

// One of the MAX_OPEN_FOLDER_DIALOGS places, given back with the dialog's answer, or when
// the backend drops the answer uncalled.
class DialogPlace {
 public:
  explicit DialogPlace(std::weak_ptr<detail::AppCore> core) : core_(std::move(core)) {}
  DialogPlace(const DialogPlace&) = delete;
  DialogPlace& operator=(const DialogPlace&) = delete;
  ~DialogPlace() {
    if (auto core = core_.lock()) --core->open_folder_dialogs;
  }

 private:
  std::weak_ptr<detail::AppCore> core_;
};

}  // namespace

bool App::pick_folder(FolderDialog dialog, FolderAnswer answer) {
  std::size_t open = core_->open_folder_dialogs.load();
  do {
    if (open >= MAX_OPEN_FOLDER_DIALOGS) return false;
  } while (!core_->open_folder_dialogs.compare_exchange_weak(open, open + 1));
  auto place = std::make_shared<DialogPlace>(core_);
  // Native dialogs belong to the event-loop thread; the answer leaves it again, as a
  // background task of the application's own, since it may wait for the loop. Nothing
  // waits for the answer on a thread of its own meanwhile.
  auto backend = core_->backend.get();
  std::weak_ptr<detail::AppCore> weak = core_;
  FolderAnswer as_task = [weak, place,
                          answer = std::move(answer)](std::optional<Path> chosen) mutable {
    place.reset();
    if (auto core = weak.lock())
      App(std::move(core)).spawn([answer = std::move(answer), chosen = std::move(chosen)] {
        answer(chosen);
      });
  };
  post([backend, dialog = std::move(dialog), as_task = std::move(as_task)]() mutable {
    backend->show_folder_dialog(dialog, std::move(as_task));
  });
  return true;
}

std::expected<void, Error> App::open_url(std::string_view address) {
  return core_->backend->open_url(address);
}

void App::show_message(Message message) {
  auto backend = core_->backend.get();
  post([backend, message = std::move(message)] { backend->show_message(message); });
}

EngineInfo App::engine() const {
  return core_->backend->engine_info();
}

void App::spawn(std::function<void()> task) {
  // Counted by the application, which the task holds only as far as it captured it.
  core_->backend->spawn(core_->tasks.enter(std::move(task)));
}

void App::post(std::function<void()> task) {
  core_->backend->post(std::move(task));
}

std::shared_ptr<const void> App::hold_end() const {
  return core_->end_holds.hold();
}

void App::run_on_loop(const std::function<void()>& task) {
  if (on_loop_thread()) {
    task();
    return;
  }
  std::promise<void> done;
  auto finished = done.get_future();
  post([&] {
    task();
    done.set_value();
  });
  finished.wait();
}

bool App::on_loop_thread() const {
  return core_->backend->on_loop_thread();
}
const Context& App::context() const {
  return core_->context;
}
Backend& App::backend() const {
  return *core_->backend;
}

MenuItem::MenuItem(std::weak_ptr<detail::AppCore> core, std::string id, std::string label,
                   bool enabled)
    : core_(std::move(core)), id_(std::move(id)), enabled_(enabled), label_(std::move(label)) {}

std::string MenuItem::label() const {
  std::lock_guard lock(mutex_);
  return label_;
}

std::expected<void, Error> MenuItem::set_label(std::string label) {
  auto core = core_.lock();
  if (!core) return std::unexpected(Error{ErrorKind::ApplicationEnded, "application has ended"});
  App app(core);
  app.run_on_loop([&] {
    {
      std::lock_guard lock(mutex_);
      label_ = std::move(label);
    }
    core->backend->menu_item_changed(*this);
  });
  return {};
}

std::string_view standard_item_id(StandardItem item) {
  switch (item) {
    case StandardItem::CloseWindow:
      return "close-window";
    case StandardItem::Quit:
      return "quit";
    case StandardItem::Undo:
      return "undo";
    case StandardItem::Redo:
      return "redo";
    case StandardItem::Cut:
      return "cut";
    case StandardItem::Copy:
      return "copy";
    case StandardItem::Paste:
      return "paste";
    case StandardItem::SelectAll:
      return "select-all";
    case StandardItem::Minimize:
      return "minimize";
    case StandardItem::Maximize:
      return "maximize";
  }
  return "";
}

const std::string& standard_item_label(const MenuTexts& texts, StandardItem item) {
  return texts.standard_labels[static_cast<std::size_t>(item)];
}

std::optional<char> standard_item_key(StandardItem item) {
  switch (item) {
    case StandardItem::CloseWindow:
      return 'w';
    case StandardItem::Quit:
      return 'q';
    default:
      return std::nullopt;
  }
}

std::expected<void, Error> Submenu::insert(MenuEntry entry, std::size_t position) {
  if (position > items_.size())
    return std::unexpected(Error{ErrorKind::PositionOutOfRange, "menu position out of range"});
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), std::move(entry));
  return {};
}

WindowBuilder::WindowBuilder(App app, std::string label, std::string address)
    : app_(std::move(app)) {
  options_.label = std::move(label);
  options_.address = std::move(address);
}
WindowBuilder& WindowBuilder::title(std::string title) {
  options_.title = std::move(title);
  return *this;
}
WindowBuilder& WindowBuilder::inner_size(double width, double height) {
  options_.inner_size = LogicalSize{width, height};
  return *this;
}
WindowBuilder& WindowBuilder::min_inner_size(double width, double height) {
  options_.min_inner_size = LogicalSize{width, height};
  return *this;
}
WindowBuilder& WindowBuilder::user_agent(std::string user_agent) {
  options_.user_agent = std::move(user_agent);
  return *this;
}
WindowBuilder& WindowBuilder::disable_drag_drop_handler() {
  options_.drag_drop_handler = false;
  return *this;
}
WindowBuilder& WindowBuilder::on_download(DownloadHook hook) {
  options_.download_hook = std::move(hook);
  return *this;
}
WindowBuilder& WindowBuilder::on_new_window(NewWindowHook hook) {
  hook_ = std::move(hook);
  return *this;
}
WindowBuilder& WindowBuilder::error_page(ErrorPageTexts texts) {
  options_.error_page = std::move(texts);
  return *this;
}
WindowBuilder& WindowBuilder::developer_tools(bool on) {
  options_.developer_tools = on;
  return *this;
}
WindowBuilder& WindowBuilder::remember_state(std::optional<WindowState> remembered,
                                             WindowStateSink sink) {
  options_.remembered_state = remembered;
  options_.state_sink = std::move(sink);
  return *this;
}
WindowBuilder& WindowBuilder::find_bar(FindBarTexts texts) {
  options_.find_bar = std::move(texts);
  return *this;
}
namespace {

// Hands over at most one request per user activation, and none that comes without one: a
// script looping over window.open after one click must not start an application per turn.
class NewWindowGate {
 public:
  bool admit(const NewWindowRequest& request) {
    if (!request.user_activation) return false;
    if (last_ == request.activation) return false;
    last_ = request.activation;
    return true;
  }

 private:
  std::optional<std::uint64_t> last_;
};

}  // namespace

std::expected<void, Error> WindowBuilder::build() {
  auto gate = std::make_shared<NewWindowGate>();
  options_.new_window = [gate, hook = std::move(hook_)](const NewWindowRequest& request) {
    if (gate->admit(request) && hook) hook(request.address, request.features);
  };
  std::expected<void, Error> result;
  app_.run_on_loop([&] {
    auto& open = app_.core().open_windows;
    std::string label = options_.label;
    open.push_back(label);
    result = app_.backend().create_window(app_, std::move(options_));
    // A window that was never made is no longer counted; one that closed meanwhile has
    // been taken off already.
    if (!result)
      if (auto it = std::find(open.begin(), open.end(), label); it != open.end()) open.erase(it);
  });
  return result;
}

Builder& Builder::facility(Facility facility) {
  facilities_.push_back(facility);
  return *this;
}
Builder& Builder::on_menu_event(MenuEventHandler handler) {
  menu_handler_ = std::move(handler);
  return *this;
}
Builder& Builder::commands(CommandHandler handler) {
  command_handler_ = std::move(handler);
  return *this;
}
Builder& Builder::setup(SetupStep step) {
  setup_ = std::move(step);
  return *this;
}

Builder& Builder::menu_texts(MenuTexts texts) {
  menu_texts_ = std::move(texts);
  return *this;
}
Builder& Builder::on_notice(NoticeHandler handler) {
  notice_handler_ = std::move(handler);
  return *this;
}
Builder& Builder::on_engine_failure(EngineFailureHandler handler) {
  engine_failure_handler_ = std::move(handler);
  return *this;
}

std::expected<App, Error> Builder::build(std::unique_ptr<Backend> backend, Context context) {
  if (!backend)
    return std::unexpected(Error{ErrorKind::IncompleteAssembly, "no window-shell backend"});
  if (!context.access)
    return std::unexpected(Error{ErrorKind::IncompleteAssembly, "no access policy"});
  auto core = std::make_shared<detail::AppCore>();
  core->backend = std::move(backend);
  core->context = std::move(context);
  core->facilities = std::move(facilities_);
  core->menu_handler = std::move(menu_handler_);
  core->command_handler = std::move(command_handler_);
  core->setup = std::move(setup_);
  core->menu_texts = std::move(menu_texts_);
  core->notice_handler = std::move(notice_handler_);
  core->engine_failure_handler = std::move(engine_failure_handler_);
  return App(std::move(core));
}

std::expected<void, Error> run(App app) {
  auto& core = app.core();
  std::optional<Error> failed;
  core.backend->run([app, &core, &failed]() mutable {
    if (!core.setup) return;
    if (auto result = core.setup(app); !result) {
      failed = std::move(result.error());
      core.backend->quit();
    }
  });
  // The process ends without destructors: a window's state that has not rested yet is
  // handed over now, or it would be lost.
  for (const auto& keeper : core.state_keepers)
    if (auto held = keeper.lock()) held->flush();
  if (failed) return std::unexpected(std::move(*failed));
  if (core.engine_failure) return std::unexpected(std::move(*core.engine_failure));
  return {};
}

void dispatch_menu_event(App& app, std::string_view id) {
  if (app.core().menu_handler) app.core().menu_handler(app, id);
}

void dispatch_standard_item(App& app, StandardItem item) {
  // Standard entries are menu events too; the handler sees them before their action.
  dispatch_menu_event(app, standard_item_id(item));
  if (item == StandardItem::Quit) app.core().backend->quit();
}

void window_closed(App& app, std::string_view label) {
  auto& open = app.core().open_windows;
  auto it = std::find(open.begin(), open.end(), label);
  if (it == open.end()) return;
  open.erase(it);
  if (open.empty()) app.core().backend->quit();
}

void report_notice(App& app, Notice notice) {
  if (app.core().notice_handler) app.core().notice_handler(notice);
}

void engine_failed(App& app, Error error) {
  auto& core = app.core();
  if (core.engine_failure) return;  // the first one ends the run
  if (core.engine_failure_handler) core.engine_failure_handler(app, error);
  core.engine_failure = std::move(error);
  core.backend->quit();
}

void end_process(const App& app, int status) {
  // Long enough for a small file to be written and flushed, short enough that a user who
  // quit does not see the program linger.
  constexpr std::chrono::milliseconds kLongestHold{2000};
  app.core().end_holds.wait_and_close(kLongestHold);
  // NOTE: no destructor runs: an abandoned task may still use the application, and the
  // engine's own processes end with ours.
  app.core().tasks.abandon();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

bool facility_registered(const App& app, Facility facility) {
  for (auto f : app.core().facilities)
    if (f == facility) return true;
  return false;
}

}  // namespace shell
