// The window shell as the application code sees it. Platform neutral: no GTK, WebKit or
// Win32 header may appear here or in anything the application code includes.
//
// Threads: one event-loop thread (the process's main thread) runs every handler. Work
// that waits (a command waiting for its folder dialog) runs as a background task; dialog
// answers arrive on a thread that is not the event loop's. Anything that touches native
// objects is carried to the event-loop thread; the loop itself never waits for another
// thread, so no wait can close a cycle.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "shell/error.h"
#include "shell/error_page.h"
#include "shell/menu.h"
#include "shell/view_keys.h"
#include "url/url.h"

namespace shell {

using Path = std::filesystem::path;

class App;
class Backend;

// --- Downloads -------------------------------------------------------------------------

// The engine's own identity of one download, the same in both of its events.
using DownloadId = std::uint64_t;

// What the engine says of a download it is about to write. The backend passes both as the
// engine gives them, unchecked; the hook alone decides the name and the folder.
struct DownloadRequested {
  DownloadId id;
  std::string_view url;
  std::string_view suggested_name;    // from the server or the page; may be empty or a path
  std::optional<Path> proposed_path;  // where the engine would write, when it says so
  // The address of the document that started the download, where the engine tells it
  // (the request's referrer); empty where it does not.
  std::string_view initiator = {};
};

struct DownloadFinished {
  DownloadId id;
  std::string_view url;
  std::optional<Path> path;  // what the engine reports having written, if anything
  bool success;
};

// What the hook answers to a requested download.
struct DownloadDecision {
  std::optional<Path> destination;  // where to write; nullopt leaves the engine its own choice
  bool cancel = false;              // not to be written at all: the engine cancels it
  bool operator==(const DownloadDecision&) const = default;
};

// The engine has made the file it writes to at the destination: WebKitGTK removes a file
// there and makes its own.
struct DownloadCreated {
  DownloadId id;
  Path path;
};

struct DownloadHook {
  std::function<DownloadDecision(App&, const DownloadRequested&)> requested;
  std::function<void(App&, const DownloadFinished&)> finished;
  // Where the engine says so; nullptr: not wanted.
  std::function<void(App&, const DownloadCreated&)> created = nullptr;
};

// --- New windows -----------------------------------------------------------------------

struct WindowFeatures {
  std::optional<int> x, y, width, height;
};

// What the engine says of one request of a page for a new window.
struct NewWindowRequest {
  std::string address;  // the requested address as the engine gives it
  WindowFeatures features;
  // Whether the engine says the request comes with a user activation (a click, a key
  // press), and which one: requests of one activation carry the same number, a later
  // activation a different one (see the README: how a backend numbers them).
  bool user_activation = false;
  std::uint64_t activation = 0;
};

// The application's hook for the requests that the shell hands over: at most one per user
// activation, none without one. Whatever the hook does, no further window is opened.
using NewWindowHook = std::function<void(std::string_view requested_href, const WindowFeatures&)>;

// --- Windows ---------------------------------------------------------------------------

struct LogicalSize {
  double width = 0;
  double height = 0;
};

// A rectangle on the desktop in the backend's own desktop units: GTK's logical pixels,
// Win32's physical ones. Only compared with rectangles of the same backend.
struct DesktopRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const DesktopRect&) const = default;
};

// What is remembered of a window from one run to the next. `normal` is its rectangle when
// neither maximized nor minimized (a maximized window goes back to it): the outer origin
// and the size the backend sets, in its desktop units.
struct WindowState {
  DesktopRect normal;
  bool maximized = false;
  double zoom = 1.0;
  bool operator==(const WindowState&) const = default;
};

// Takes a window's changed state, on the event-loop thread: once it has rested a moment,
// and once more, if it changed since, when the window closes or the loop ends.
using WindowStateSink = std::function<void(const WindowState&)>;

struct WindowOptions {
  std::string label;
  std::string address;  // external address, already in parsed (serialized) form
  std::string title;
  std::optional<LogicalSize> inner_size;
  std::optional<LogicalSize> min_inner_size;
  std::optional<std::string> user_agent;
  bool drag_drop_handler = true;  // off: the page gets standard HTML drag and drop
  std::optional<DownloadHook> download_hook;
  // The backend calls it for every request of the page for a new window, and then refuses
  // the window itself; the shell's rule decides what reaches the application's hook.
  std::function<void(const NewWindowRequest&)> new_window;
  // With texts, a main document that does not load shows the shell's page in them instead
  // of the engine's, and is tried again by itself (error_page.h); without, the engine's.
  std::optional<ErrorPageTexts> error_page;
  // The engine's developer tools (inspector, F12); off unless asked for.
  bool developer_tools = false;
  // The window's state when it was last used (placement.h says where it then opens), and
  // where its changes go; without a sink nothing is reported.
  std::optional<WindowState> remembered_state;
  WindowStateSink state_sink;
  // What users read of the find bar, where the shell draws one (GTK; WebView2 has its own).
  FindBarTexts find_bar;
};

// --- Messages and the engine -----------------------------------------------------------

// A small message box of the platform, with one button to close it.
struct Message {
  std::string title;
  std::string text;
  bool failure = false;  // shown as a failure (the system's error sign), else as information
};

// The web engine as the user may be told of it.
struct EngineInfo {
  std::string name;
  std::string version;  // empty when the engine does not say
};

// --- Dialog facility -------------------------------------------------------------------

struct FolderDialog {
  std::string title;
  std::optional<Path> start_folder;
  bool can_create_directories = false;
  // Backends show it transient for the main window but not modal, so the main window
  // stays usable while it is open.
};

// Called with the chosen folder or nullopt for a cancel, on a thread that is not the
// event loop's, so it may wait for the loop.
using FolderAnswer = std::function<void(std::optional<Path>)>;

// Folder dialogs open at once, at most: more than a person works with, and few enough
// that a page asking a thousand times gets neither a thousand dialogs nor their threads.
inline constexpr std::size_t MAX_OPEN_FOLDER_DIALOGS = 4;

// --- Commands from pages ---------------------------------------------------------------

// How a command call from a page is answered. Either function may be called once, from
// any thread; the first answer counts. The shell's own implementation carries the answer
// to the page and answers a call whose responder is dropped unanswered; it holds the
// application weakly, and once the application has ended an answer goes nowhere.
class Responder {
 public:
  virtual ~Responder() = default;
  virtual void resolve(std::string json) = 0;
  virtual void reject(std::string message) = 0;
};

struct Invocation {
  std::string command;         // as a scalar value string, NULs kept
  std::string arguments_json;  // what the page sent, when not too long; our commands ignore it
  std::shared_ptr<Responder> responder;
  // The calling document is being unloaded (its pagehide or unload handlers run): nobody
  // will be there for a dialog's answer. Set from the Caller by dispatch_call.
  bool document_unloading = false;
};

// Returns false to decline: the call is then answered as a command that does not exist.
using CommandHandler = std::function<bool(App&, Invocation&)>;

// What the engine says of the frame a call comes from; never what the page claims.
struct Caller {
  std::string window;            // label of the window whose web view received the call
  std::string webview;           // label of that web view
  std::string document_address;  // the calling frame's own document, as the engine has it
  // That document's origin as the engine holds it, serialized: "null" when it is opaque
  // (a sandboxed document at whatever address), empty when the engine gave none.
  std::string document_origin;
  bool top_frame = false;  // the frame is the web view's top frame
  // The document called from its pagehide or unload handlers (or after them).
  bool document_unloading = false;
  // Whether the frame's origin is the top frame's, when the engine says so (an opaque
  // origin equals no other). Without a verdict the shell compares the two addresses'
  // origins, so top_address must then be the engine's top document address.
  std::optional<bool> same_origin_as_top;
  std::string top_address;
};

// The address the access check sees for a caller: the frame's own document address, parsed,
// when the frame counts as its window's page (the top frame, or a frame of the top's
// origin) and its document has an origin of its own; nullopt for every other caller, which
// no entry admits.
std::optional<url::Url> calling_page(const Caller& caller);

// The origin a document at `address` has unless it is sandboxed, serialized; empty for no
// URL. Only for what an engine reports without the document's own origin (a permission
// request names an address), never for a bridge call.
std::string origin_of_address(std::string_view address);

// Whether a message with the engine's `source` can come from the document a frame holds
// now, whose address is `present` (empty: not known). A message the old document sent
// before its frame took a document of another origin is not that document's, even though
// the engine raises it for the frame now.
bool sent_by_present_document(std::string_view source, std::string_view present);

// Decides whether a page may call a command.
class AccessCheck {
 public:
  virtual ~AccessCheck() = default;
  // nullopt admits; otherwise the refusal text that rejects the page's promise. `page` is
  // calling_page() of the caller.
  virtual std::optional<std::string> refuse(std::string_view command, std::string_view window,
                                            std::string_view webview,
                                            const std::optional<url::Url>& page) const = 0;
};

// --- Permissions a page asks of the engine -------------------------------------------

// What a page asks of the engine beyond what every page has: the engine's permission
// requests, and full screen, which engines grant on a click without asking.
enum class PermissionKind {
  Notifications,   // desktop notifications
  ClipboardRead,   // reading the clipboard without the user pasting
  ClipboardWrite,  // writing the clipboard from script
  Camera,
  Microphone,
  ScreenCapture,  // the screen or a window as a media stream
  Geolocation,
  Midi,
  StorageAccess,  // a frame's own storage under another top
  PointerLock,
  FullScreen,
  MediaKeys,  // encrypted media's key systems
  Other,      // a kind the engine names and the shell does not know
};

// The kind's name in tables and for people: lower case with hyphens.
std::string_view permission_name(PermissionKind kind);

// Decides whether a page may have a permission of a kind.
class PermissionCheck {
 public:
  virtual ~PermissionCheck() = default;
  // `page` is calling_page() of the requesting document: the window's page.
  virtual bool permits(PermissionKind kind, std::string_view window, std::string_view webview,
                       const url::Url& page) const = 0;
};

// The shell's rule for one request, as backend.h's permission_granted() applies it with
// the application's check (nullptr: denied).
bool permission_granted(const PermissionCheck* check, PermissionKind kind, const Caller& caller);

// Facilities that can be registered; they add their page scripts and their commands.
enum class Facility { Dialog, Opener };

using MenuEventHandler = std::function<void(App&, std::string_view id)>;

// What a backend has to tell that is no failure, for the application to report or not.
enum class Notice {
  EngineLacksFramesAndDownloads,  // the engine is too old to report frames and downloads
  PagesWithoutSandbox,            // the engine's sandbox cannot start here; pages run without
};
using SetupStep = std::function<std::expected<void, Error>(App&)>;
using NoticeHandler = std::function<void(Notice)>;
// Told, on the event-loop thread, that a window's web engine failed for good after set-up
// (it could not be started again): the application tells the user before the run ends.
using EngineFailureHandler = std::function<void(App&, const Error&)>;

// What start-up hands the builder: the compiled-in configuration as the shell needs it.
struct Context {
  std::string identifier;  // names the per-user configuration directory
  std::string product_name;
  std::vector<std::string> page_scripts;  // injected into every page before its own scripts
  std::shared_ptr<const AccessCheck> access;
  // The name of the program's desktop entry without ".desktop", where the platform has
  // them: a dock finds the launcher whose downloads it shows by it. Empty: none.
  std::string desktop_id;
  // What the pages may ask of the engine; without, every request is denied.
  std::shared_ptr<const PermissionCheck> permissions;
};

// --- The application handle ------------------------------------------------------------

namespace detail {
struct AppCore;
}

// A shared copy of the running application; cheap to copy, valid on every thread.
class App {
 public:
  explicit App(std::shared_ptr<detail::AppCore> core);

  // Registry of managed state, one object per type. nullptr means "not registered".
  template <class T>
  bool manage(std::shared_ptr<T> state) {
    return manage_erased(std::type_index(typeid(T)), std::move(state));
  }
  template <class T>
  std::shared_ptr<T> state() const {
    return std::static_pointer_cast<T>(state_erased(std::type_index(typeid(T))));
  }

  // Per-user folders; each may be unknown.
  std::optional<Path> config_dir() const;  // for the application's identifier
  std::optional<Path> download_dir() const;
  std::optional<Path> home_dir() const;

  // Menus. The standard menu carries the platform's standard submenus and entries.
  std::shared_ptr<MenuItem> create_menu_item(std::string id, std::string label,
                                             bool enabled = true);
  std::shared_ptr<Separator> create_separator();
  // Its submenus' titles are the builder's menu texts.
  Menu default_menu();
  void set_app_menu(Menu menu);

  // Dialog facility: returns at once; the answer arrives off the event-loop thread, in a
  // background task started then. false, and no answer ever, when MAX_OPEN_FOLDER_DIALOGS
  // dialogs are open already.
  [[nodiscard]] bool pick_folder(FolderDialog dialog, FolderAnswer answer);
  // Opener facility: the system's default application for the address.
  std::expected<void, Error> open_url(std::string_view address);
  // A message box on the main window; returns at once, from any thread.
  void show_message(Message message);
  // The web engine the windows run on.
  EngineInfo engine() const;

  // Background task: runs on a thread of its own, never on the event loop.
  void spawn(std::function<void()> task);
  // Holds the end of the process back while the returned object lives, from any thread,
  // but never longer than a short while (end_process): for quick work that an end in its
  // middle would leave half done. Empty once the process has begun to end: then do not
  // begin.
  [[nodiscard]] std::shared_ptr<const void> hold_end() const;
  // Runs on the event-loop thread; run_on_loop waits until it is done (directly when
  // already on that thread).
  void post(std::function<void()> task);
  void run_on_loop(const std::function<void()>& task);
  bool on_loop_thread() const;

  const Context& context() const;
  Backend& backend() const;
  // For the shell's own code; the type is opaque everywhere else.
  detail::AppCore& core() const { return *core_; }
  std::weak_ptr<detail::AppCore> weak_core() const { return core_; }

 private:
  bool manage_erased(std::type_index type, std::shared_ptr<void> state);
  std::shared_ptr<void> state_erased(std::type_index type) const;
  std::shared_ptr<detail::AppCore> core_;
  friend class Builder;
  friend class WindowBuilder;
};

class WindowBuilder {
 public:
  WindowBuilder(App app, std::string label, std::string address);
  WindowBuilder& title(std::string title);
  WindowBuilder& inner_size(double width, double height);
  WindowBuilder& min_inner_size(double width, double height);
  WindowBuilder& user_agent(std::string user_agent);
  WindowBuilder& disable_drag_drop_handler();
  WindowBuilder& on_download(DownloadHook hook);
  WindowBuilder& on_new_window(NewWindowHook hook);
  WindowBuilder& error_page(ErrorPageTexts texts);
  WindowBuilder& developer_tools(bool on);
  WindowBuilder& remember_state(std::optional<WindowState> remembered, WindowStateSink sink);
  WindowBuilder& find_bar(FindBarTexts texts);
  std::expected<void, Error> build();

 private:
  App app_;
  WindowOptions options_;
  NewWindowHook hook_;
};

// Assembles the application in the order start-up registers things, then runs it.
class Builder {
 public:
  Builder& facility(Facility facility);
  Builder& on_menu_event(MenuEventHandler handler);
  Builder& commands(CommandHandler handler);
  Builder& setup(SetupStep step);
  // What users read of the shell's menus; without, MenuTexts' plain English.
  Builder& menu_texts(MenuTexts texts);
  // Told of each notice on the event-loop thread; without, notices go unsaid.
  Builder& on_notice(NoticeHandler handler);
  Builder& on_engine_failure(EngineFailureHandler handler);
  // Builds the application on the given backend; the backend lives as long as the app.
  std::expected<App, Error> build(std::unique_ptr<Backend> backend, Context context);

 private:
  std::vector<Facility> facilities_;
  MenuEventHandler menu_handler_;
  CommandHandler command_handler_;
  SetupStep setup_;
  MenuTexts menu_texts_;
  NoticeHandler notice_handler_;
  EngineFailureHandler engine_failure_handler_;
};

// Runs the event loop until the last window closes or quit is chosen, calling the set-up
// step once when the loop is ready. A failed set-up, or an engine lost for good after it
// (engine_failed), ends the loop at once and is returned;
// what the process then does (its report, its exit status) is the application's to say.
std::expected<void, Error> run(App app);

// The end of the process, once run() has returned, with the status the application chose.
// It waits up to 2 s for the holds of App::hold_end to go. The background tasks still running (a
// call waiting for its folder dialog, a dialog's answer waiting for the ended loop) are abandoned,
// not joined: one may wait for ever. The standard streams are flushed, and the process exits
// without running destructors, since an abandoned task may still be using the application; the
// engine's processes end with it.
[[noreturn]] void end_process(const App& app, int status);

}  // namespace shell
