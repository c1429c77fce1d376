#include "shell/window.h"

#include "shell/app_core.h"
#include "shell/backend.h"
#include "shell/placement.h"

namespace shell {

WindowRecord::WindowRecord(const App& app, WindowOptions& options)
    : label_(options.label),
      app_(app.weak_core()),
      download_hook_(std::move(options.download_hook)),
      new_window_(std::move(options.new_window)) {
  if (!options.state_sink) return;
  state_ = std::make_shared<detail::StateKeeper>(app_, std::move(options.state_sink),
                                                 options.remembered_state);
  app.core().state_keepers.push_back(state_);
}

WindowRecord::~WindowRecord() {
  if (state_) state_->flush();
}

void WindowRecord::state_changed(const WindowState& state) const {
  if (state_) state_->changed(state);
}

namespace detail {

void StateKeeper::changed(const WindowState& state) {
  auto core = app_.lock();
  if (!core) return;
  if (!pending_ && written_ == state) return;
  pending_ = state;
  // Only the last change's timer writes; an earlier one finds a newer generation.
  std::uint64_t generation = ++generation_;
  core->backend->post_after(kWindowStateSettle, [keeper = weak_from_this(), generation] {
    if (auto self = keeper.lock(); self && self->generation_ == generation) self->flush();
  });
}

void StateKeeper::flush() {
  if (!pending_) return;
  WindowState state = *pending_;
  pending_.reset();
  if (written_ == state) return;
  written_ = state;
  sink_(state);
}

}  // namespace detail

std::optional<App> WindowRecord::app() const {
  if (auto core = app_.lock()) return App(std::move(core));
  return std::nullopt;
}

Caller WindowRecord::caller(std::string document_address, std::string document_origin,
                            bool top_frame) const {
  Caller caller;
  caller.window = label_;
  caller.webview = label_;
  caller.document_address = std::move(document_address);
  caller.document_origin = std::move(document_origin);
  caller.top_frame = top_frame;
  return caller;
}

bool WindowRecord::permission_granted(PermissionKind kind, const Caller& caller) const {
  auto app = this->app();
  return app && shell::permission_granted(*app, kind, caller);
}

void WindowRecord::new_window(const NewWindowRequest& request) const {
  if (new_window_) new_window_(request);
}

DownloadDecision WindowRecord::download_requested(const DownloadRequested& event) const {
  if (!download_hook_ || !download_hook_->requested) return {};
  auto app = this->app();
  if (!app) return {};
  return download_hook_->requested(*app, event);
}

void WindowRecord::download_created(const DownloadCreated& event) const {
  if (!download_hook_ || !download_hook_->created) return;
  if (auto app = this->app()) download_hook_->created(*app, event);
}

void WindowRecord::download_finished(const DownloadFinished& event) const {
  if (!download_hook_ || !download_hook_->finished) return;
  if (auto app = this->app()) download_hook_->finished(*app, event);
}

void run_standard_item(App& app, StandardItem item, const StandardActions& actions) {
  dispatch_standard_item(app, item);
  auto edit = [&](EditCommand command) {
    if (actions.edit) actions.edit(command);
  };
  auto act = [](const std::function<void()>& action) {
    if (action) action();
  };
  switch (item) {
    case StandardItem::CloseWindow:
      return act(actions.close);
    case StandardItem::Quit:
      return;  // the shell has ended the loop
    case StandardItem::Undo:
      return edit(EditCommand::Undo);
    case StandardItem::Redo:
      return edit(EditCommand::Redo);
    case StandardItem::Cut:
      return edit(EditCommand::Cut);
    case StandardItem::Copy:
      return edit(EditCommand::Copy);
    case StandardItem::Paste:
      return edit(EditCommand::Paste);
    case StandardItem::SelectAll:
      return edit(EditCommand::SelectAll);
    case StandardItem::Minimize:
      return act(actions.minimize);
    case StandardItem::Maximize:
      return act(actions.toggle_maximized);
  }
}

}  // namespace shell
