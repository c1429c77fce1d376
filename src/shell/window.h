// The part of a window that every backend keeps alike, and the neutral steps a backend
// takes for what its engine reports of a window. A backend's own record holds one of
// these beside its native handles, and nothing else of the application.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace shell::detail {
class StateKeeper;
}

namespace shell {

class WindowRecord {
 public:
  // Takes the label and the hooks out of the options; the backend keeps the rest.
  WindowRecord(const App& app, WindowOptions& options);
  // A state still held goes to the sink now: the window is gone.
  ~WindowRecord();
  WindowRecord(const WindowRecord&) = delete;
  WindowRecord& operator=(const WindowRecord&) = delete;

  const std::string& label() const { return label_; }
  // The application while it runs. A window holds it weakly: the application owns its
  // backend, the backend its windows, so a strong handle here would keep it for ever.
  std::optional<App> app() const;

  // A call from the window's web view, as the engine names its frame and its document:
  // the window and the web view are this window's.
  Caller caller(std::string document_address, std::string document_origin, bool top_frame) const;
  // A permission request of a page in this window, by the shell's rule; denied once the
  // application has ended.
  bool permission_granted(PermissionKind kind, const Caller& caller) const;
  // A page's request for a new window, through the shell's activation gate to the hook.
  void new_window(const NewWindowRequest& request) const;

  // The engine says a download is about to be written: the hook's decision, or the
  // engine's own choice where there is no hook or the application has ended.
  DownloadDecision download_requested(const DownloadRequested& event) const;
  // The engine says it has made the file at the destination.
  void download_created(const DownloadCreated& event) const;
  // The engine says a download has ended.
  void download_finished(const DownloadFinished& event) const;
  bool has_download_hook() const { return download_hook_.has_value(); }

  // The window's state as it is now (after each move, resize, change of the maximized
  // state or the zoom); the application's sink gets it once it has rested.
  void state_changed(const WindowState& state) const;
  bool remembers_state() const { return state_ != nullptr; }

 private:
  std::string label_;
  std::weak_ptr<detail::AppCore> app_;
  std::optional<DownloadHook> download_hook_;
  std::function<void(const NewWindowRequest&)> new_window_;
  std::shared_ptr<detail::StateKeeper> state_;
};

// The engine's editing commands that standard entries stand for.
enum class EditCommand { Undo, Redo, Cut, Copy, Paste, SelectAll };

// What a standard entry comes down to in one native window.
struct StandardActions {
  std::function<void()> close;
  std::function<void()> minimize;
  std::function<void()> toggle_maximized;
  std::function<void(EditCommand)> edit;
};

// A standard entry chosen in a window: the shell's part first (its menu event, for Quit
// the end of the loop), then the entry's native action from the table.
void run_standard_item(App& app, StandardItem item, const StandardActions& actions);

}  // namespace shell
