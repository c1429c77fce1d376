#include "shell/win32/win32_backend.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/system.h"
#include "shell/page_scripts.h"
#include "shell/placement.h"
#include "shell/platform.h"
#include "shell/progress.h"
#include "shell/protocol.h"
#include "shell/view_keys.h"
#include "shell/win32/bridge_protocol.h"
#include "shell/win32/com.h"
#include "shell/win32/engine.h"
#include "shell/win32/taskbar.h"
#include "shell/win32/web_view.h"
#include "shell/window.h"
#include "shell_win32_embedded.h"

namespace shell::win32 {

namespace {

constexpr const wchar_t* kLoopClass = L"ShellEventLoop";
constexpr const wchar_t* kWindowClass = L"ShellWindow";
constexpr UINT kTaskMessage = WM_APP + 1;
constexpr UINT kFirstCommand = 1000;
constexpr int kApplicationIcon = 32512;
constexpr UINT_PTR kRetryTimer = 1;

// A standard entry as the menu shows it: the application's label, and its key with the
// primary modifier in the application's words.
std::wstring standard_text(const MenuTexts& texts, StandardItem item) {
  std::wstring text = platform::utf8_to_utf16(standard_item_label(texts, item));
  if (auto key = standard_item_key(item))
    text += L"\t" + platform::utf8_to_utf16(texts.primary_modifier) + L"+" +
            std::wstring(1, towupper(*key));
  return text;
}

// A key the engine reports, by the shell's table of browser keys. A system key is one
// pressed with Alt.
std::optional<ViewAction> view_action_of(UINT key, bool system) {
  static constexpr std::pair<UINT, ViewKey> kKeys[] = {
      {VK_F5, ViewKey::F5},
      {VK_F12, ViewKey::F12},
      {'R', ViewKey::R},
      {'F', ViewKey::F},
      {'P', ViewKey::P},
      {VK_OEM_PLUS, ViewKey::Plus},
      {VK_ADD, ViewKey::Plus},
      {VK_OEM_MINUS, ViewKey::Minus},
      {VK_SUBTRACT, ViewKey::Minus},
      {'0', ViewKey::Zero},
      {VK_NUMPAD0, ViewKey::Zero},
      {VK_LEFT, ViewKey::Left},
      {VK_RIGHT, ViewKey::Right},
      {VK_BROWSER_BACK, ViewKey::BrowserBack},
      {VK_BROWSER_FORWARD, ViewKey::BrowserForward},
  };
  for (auto [code, view_key] : kKeys)
    if (code == key)
      return view_action(KeyPress{view_key, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0,
                                  system || GetKeyState(VK_MENU) < 0,
                                  GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0});
  return std::nullopt;
}

WORD standard_key(StandardItem item) {
  auto key = standard_item_key(item);
  return key ? static_cast<WORD>(towupper(*key)) : 0;
}

// Menu texts are shown as given: "&" would otherwise mark the next letter as mnemonic.
std::wstring menu_text(std::string_view text) {
  std::wstring wide = platform::utf8_to_utf16(text), escaped;
  for (wchar_t c : wide) {
    if (c == L'&') escaped += L'&';
    escaped += c;
  }
  return escaped;
}

int scaled(double logical, UINT dpi) {
  return static_cast<int>(std::lround(logical * dpi / USER_DEFAULT_SCREEN_DPI));
}

// The outer size for an inner (client) size in logical pixels at a DPI.
SIZE outer_size(HWND hwnd, LogicalSize inner, UINT dpi) {
  RECT rect{0, 0, scaled(inner.width, dpi), scaled(inner.height, dpi)};
  auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
  AdjustWindowRectExForDpi(&rect, style, GetMenu(hwnd) != nullptr, ex_style, dpi);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// The connected monitors' work areas, in physical pixels.
std::vector<MonitorArea> monitors() {
  std::vector<MonitorArea> list;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (GetMonitorInfoW(monitor, &info)) {
          const RECT& work = info.rcWork;
          reinterpret_cast<std::vector<MonitorArea>*>(data)->push_back(
              {{work.left, work.top, work.right - work.left, work.bottom - work.top},
               (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&list));
  return list;
}

// An inner size in logical pixels fitted to a work area in physical ones at a DPI, the
// window's frame and menu bar around it.
LogicalSize fitted(HWND hwnd, LogicalSize inner, const std::optional<MonitorArea>& monitor,
                   UINT dpi) {
  if (!monitor) return inner;
  double scale = static_cast<double>(dpi) / USER_DEFAULT_SCREEN_DPI;
  SIZE frame = outer_size(hwnd, {0, 0}, dpi);
  return fit_inner_size(inner,
                        {monitor->work_area.width / scale, monitor->work_area.height / scale},
                        {frame.cx / scale, frame.cy / scale});
}

// Since Windows 10 the resizing border left, right and below is invisible: a window pushed
// against the work area's edge has it outside.
int invisible_border(UINT dpi) {
  return GetSystemMetricsForDpi(SM_CXSIZEFRAME, dpi) +
         GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
}

DesktopRect desktop_rect(const RECT& rect) {
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// The transport, told the shell's refusal text for the calls it cannot carry at all, and
// the limit above which it cuts a command name.
std::wstring transport_script() {
  constexpr std::string_view kMark = "\x01";
  std::string refusal = protocol::refusal_text(kMark);
  std::size_t at = refusal.find(kMark);
  std::string prefix = refusal.substr(0, at), suffix = refusal.substr(at + kMark.size());
  return platform::utf8_to_utf16("(" + std::string(scripts::transport_js) + ")(" +
                                 bridge_text_pair(prefix, suffix) + ", " +
                                 std::to_string(protocol::MAX_ARGUMENT_BYTES) + ");");
}

// The Edit entries as the engine's editing commands, with the key of each one's usual
// shortcut (Ctrl and the letter).
struct EditingCommand {
  std::string_view command;
  char key;
};

EditingCommand editing_command(EditCommand command) {
  switch (command) {
    case EditCommand::Undo:
      return {"undo", 'z'};
    case EditCommand::Redo:
      return {"redo", 'y'};
    case EditCommand::Cut:
      return {"cut", 'x'};
    case EditCommand::Copy:
      return {"copy", 'c'};
    case EditCommand::Paste:
      return {"paste", 'v'};
    case EditCommand::SelectAll:
      return {"selectAll", 'a'};
  }
  return {"selectAll", 'a'};
}

class Win32Backend;

struct MenuAction {
  std::string id;                    // a custom item's id
  std::optional<StandardItem> item;  // or a standard entry
};

// A window as Win32 has it: the shell's part, and the native handles beside it.
struct Window {
  Window(Win32Backend* owner, std::uint64_t number, const App& app, WindowOptions& options)
      : backend(owner),
        serial(number),
        shared(app, options),
        address(options.address),
        min_inner_size(options.min_inner_size) {}
  Win32Backend* backend;
  std::uint64_t serial;
  WindowRecord shared;
  std::string address;  // the one the window was created with
  HWND hwnd = nullptr;
  HMENU menu = nullptr;
  std::optional<LogicalSize> min_inner_size;
  std::uint64_t activations = 0;
  std::unique_ptr<WebView> view;
  // The shell's page for a main document that did not load (error_page.h).
  std::optional<ErrorPageState> error_page;
  // The ends of the engine's browser process, which takes the view with it.
  EngineEnds engine_ends;
  // The outer rectangle when neither maximized nor minimized, once known, and the zoom.
  std::optional<DesktopRect> normal;
  double zoom = 1.0;
  bool created = true;  // false once its creation failed: the shell counts it no more
  // While the page holds the window in full screen: what the window was before.
  struct Framed {
    LONG_PTR style = 0;
    WINDOWPLACEMENT placement{};
  };
  std::optional<Framed> full_screen;
};

// A failure of the engine as the shell reports it: the runtime missing, or its code.
Error engine_error(HRESULT result) {
  if (result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND))
    return Error{ErrorKind::RuntimeMissing, "WebView2"};
  wchar_t code[16];
  swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(result));
  return Error{ErrorKind::EngineFailed, platform::utf16_to_utf8(code)};
}

// --- The system's word that the network is back ----------------------------------------

// NotifyNetworkConnectivityHintChange (iphlpapi, Windows 10 2004 and later), declared
// here after its documentation and looked up at run time: an older system, and Wine, go
// without it and have the growing pause alone.
enum NetworkConnectivityLevelHint : std::int32_t {
  kConnectivityUnknown = 0,
  kConnectivityNone = 1,
  kConnectivityLocalAccess = 2,
  kConnectivityInternetAccess = 3,
  kConnectivityConstrainedInternetAccess = 4,
  kConnectivityHidden = 5,
};
struct NetworkConnectivityHint {
  NetworkConnectivityLevelHint level;
  std::int32_t cost;
  BOOLEAN approaching_data_limit;
  BOOLEAN over_data_limit;
  BOOLEAN roaming;
};
using ConnectivityHintCallback = void(WINAPI*)(void* context, NetworkConnectivityHint hint);
using NotifyConnectivityHintChange = DWORD(WINAPI*)(ConnectivityHintCallback callback,
                                                    void* context, BOOLEAN initial, HANDLE* handle);

// Whether the system has a way out of the local network; without a hint, it is assumed.
bool connected(NetworkConnectivityLevelHint level) {
  return level != kConnectivityNone && level != kConnectivityLocalAccess;
}

class Win32Backend final : public Backend {
 public:
  explicit Win32Backend(HWND loop_window)
      : loop_thread_(std::this_thread::get_id()), loop_window_(loop_window) {
    SetWindowLongPtrW(loop_window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    watch_network();
  }

  void post(std::function<void()> task) override {
    {
      std::lock_guard lock(tasks_mutex_);
      tasks_.push_back(std::move(task));
    }
    // A message to a window, not to the thread: thread messages are lost while a modal
    // loop (a message box, a menu) runs.
    PostMessageW(loop_window_, kTaskMessage, 0, 0);
  }

  bool on_loop_thread() const override { return std::this_thread::get_id() == loop_thread_; }

  void run(std::function<void()> ready) override {
    post(std::move(ready));
    MSG message;
    while (!quit_requested_ && GetMessageW(&message, nullptr, 0, 0) > 0) dispatch(message);
  }

  void quit() override {
    if (!on_loop_thread()) {
      post([this] { quit(); });
      return;
    }
    if (quit_requested_) return;
    quit_requested_ = true;
    PostQuitMessage(0);
  }

  void install_menu(const Menu& menu, const MenuTexts& texts) override {
    menu_ = menu;
    menu_texts_ = texts;
    rebuild_actions();
    for (auto& window : windows_) attach_menu(*window);
  }

  void menu_item_changed(const MenuItem& item) override {
    std::wstring label = menu_text(item.label());
    for (auto& [entry, command] : item_commands_) {
      if (entry != &item) continue;
      for (auto& window : windows_) {
        if (!window->menu) continue;
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STRING;
        info.dwTypeData = label.data();
        SetMenuItemInfoW(window->menu, command, FALSE, &info);
        DrawMenuBar(window->hwnd);
      }
    }
  }

  std::expected<void, Error> create_window(App& app, WindowOptions options) override;

  void show_folder_dialog(const FolderDialog& dialog, FolderAnswer answer) override {
    // Each dialog on a thread of its own, so that the window and other dialogs stay usable;
    // the answer is given on that thread.
    HWND main = windows_.empty() ? nullptr : windows_.front()->hwnd;
    std::thread([dialog, main, answer = std::move(answer)] {
      answer(run_folder_dialog(dialog, main));
    }).detach();
  }

  void show_message(const Message& message) override {
    HWND owner = windows_.empty() ? nullptr : windows_.front()->hwnd;
    UINT style = message.failure ? MB_ICONERROR | MB_SETFOREGROUND : MB_ICONINFORMATION;
    MessageBoxW(owner, platform::utf8_to_utf16(message.text).c_str(),
                platform::utf8_to_utf16(message.title).c_str(), MB_OK | style);
  }

  EngineInfo engine_info() const override {
    auto engine = engine_ ? engine_ : Engine::find();
    return {"Microsoft Edge WebView2", engine ? platform::utf16_to_utf8(engine->version()) : ""};
  }

  std::expected<void, Error> open_url(std::string_view address) override {
    std::wstring target = platform::utf8_to_utf16(address);
    auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result <= 32) return std::unexpected(Error{ErrorKind::NoApplication, ""});
    return {};
  }

  Window* window_by_serial(std::uint64_t serial) {
    for (auto& window : windows_)
      if (window->serial == serial) return window.get();
    return nullptr;
  }

  // Called by the loop window for each posted task.
  void run_next_task() {
    std::function<void()> task;
    {
      std::lock_guard lock(tasks_mutex_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }

  static LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  // --- The downloads' indicator and the shell's timers ---------------------------------

  ProgressSink* download_progress_sink(const Context&) override { return &taskbar_; }

  // A timer of the loop window: delivered by the loop that runs, a modal one's too.
  void post_after(std::chrono::milliseconds delay, std::function<void()> task) override {
    UINT_PTR id = next_timer_++;
    timers_.emplace(id, std::move(task));
    SetTimer(loop_window_, id, static_cast<UINT>(delay.count()), nullptr);
  }

  void run_timer(UINT_PTR id) {
    KillTimer(loop_window_, id);
    auto found = timers_.find(id);
    if (found == timers_.end()) return;
    auto task = std::move(found->second);
    timers_.erase(found);
    task();
  }

 private:
  static std::optional<Path> run_folder_dialog(const FolderDialog& dialog, HWND main);

  void dispatch(MSG& message) {
    HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (root && accelerators_ && window_of(root) &&
        TranslateAcceleratorW(root, accelerators_, &message))
      return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  Window* window_of(HWND hwnd) {
    for (auto& window : windows_)
      if (window->hwnd == hwnd) return window.get();
    return nullptr;
  }

  void rebuild_actions() {
    actions_.clear();
    item_commands_.clear();
    if (accelerators_) DestroyAcceleratorTable(accelerators_);
    accelerators_ = nullptr;
    std::vector<ACCEL> keys;
    std::function<void(const MenuEntry&)> visit = [&](const MenuEntry& entry) {
      if (auto* item = std::get_if<std::shared_ptr<MenuItem>>(&entry)) {
        item_commands_.emplace_back(item->get(), next_command());
        actions_.push_back({(*item)->id(), std::nullopt});
      } else if (auto* sub = std::get_if<std::shared_ptr<Submenu>>(&entry)) {
        for (const auto& child : (*sub)->items()) visit(child);
      } else if (auto* standard = std::get_if<StandardItem>(&entry)) {
        if (WORD key = standard_key(*standard))
          keys.push_back({FVIRTKEY | FCONTROL, key, static_cast<WORD>(next_command())});
        actions_.push_back({std::string(standard_item_id(*standard)), *standard});
      }
    };
    for (const auto& entry : menu_->items) visit(entry);
    if (!keys.empty())
      accelerators_ = CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
  }

  UINT next_command() const { return kFirstCommand + static_cast<UINT>(actions_.size()); }

  // Builds the native menu; commands are numbered in the order rebuild_actions() met them.
  void attach_menu(Window& window) {
    HMENU old = window.menu;
    window.menu = nullptr;
    if (menu_) {
      UINT command = kFirstCommand;
      window.menu = CreateMenu();
      std::string taken;
      for (const auto& entry : menu_->items)
        append(window.menu, menu_texts_, entry, command, &taken);
      mnemonic_keys_ = taken;
    }
    SetMenu(window.hwnd, window.full_screen ? nullptr : window.menu);
    if (old) DestroyMenu(old);
    DrawMenuBar(window.hwnd);
  }

  // `mnemonics`: for the menu bar's own entries, the keys its titles have taken so far.
  void append(HMENU parent, const MenuTexts& texts, const MenuEntry& entry, UINT& command,
              std::string* mnemonics = nullptr) {
    if (auto* item = std::get_if<std::shared_ptr<MenuItem>>(&entry)) {
      UINT flags = MF_STRING | ((*item)->enabled() ? MF_ENABLED : MF_GRAYED);
      AppendMenuW(parent, flags, command++, menu_text((*item)->label()).c_str());
    } else if (std::holds_alternative<std::shared_ptr<Separator>>(entry)) {
      AppendMenuW(parent, MF_SEPARATOR, 0, nullptr);
    } else if (auto* sub = std::get_if<std::shared_ptr<Submenu>>(&entry)) {
      HMENU popup = CreatePopupMenu();
      for (const auto& child : (*sub)->items()) append(popup, texts, child, command);
      const std::string& text = (*sub)->text();
      std::wstring shown = mnemonics ? platform::utf8_to_utf16(with_mnemonic(text, '&', *mnemonics))
                                     : menu_text(text);
      AppendMenuW(parent, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), shown.c_str());
    } else {
      AppendMenuW(parent, MF_STRING, command++,
                  standard_text(texts, std::get<StandardItem>(entry)).c_str());
    }
  }

  void on_command(Window& window, UINT command) {
    if (command < kFirstCommand || command - kFirstCommand >= actions_.size()) return;
    MenuAction action = actions_[command - kFirstCommand];
    auto app = window.shared.app();
    if (!app) return;
    if (!action.item) {
      dispatch_menu_event(*app, action.id);
      return;
    }
    HWND hwnd = window.hwnd;
    WebView* view = window.view.get();
    run_standard_item(*app, *action.item,
                      {.close = [hwnd] { DestroyWindow(hwnd); },
                       .minimize = [hwnd] { ShowWindow(hwnd, SW_MINIMIZE); },
                       .toggle_maximized =
                           [hwnd] { ShowWindow(hwnd, IsZoomed(hwnd) ? SW_RESTORE : SW_MAXIMIZE); },
                       .edit =
                           [view](EditCommand command) {
                             EditingCommand editing = editing_command(command);
                             if (view) view->editing_command(editing.command, editing.key);
                           }});
  }

  // A key the web view had: the window's accelerators get it as if the window had, Alt
  // with a title's letter opens that menu, a reload on the shell's page tries the site,
  // back and forward step through the history, and the zoom keys set the view's zoom.
  // The engine's own browser keys stay on and do the rest of the shell's table: find in
  // the page with its find bar (Escape closes it), its print dialog, reload, and the
  // developer tools where they are on. Back and forward are not named among those keys,
  // so the shell takes them; handled, the engine does not step a second time. The
  // engine's own zoom keys would zoom the current page only, undone by the next
  // navigation, and its Ctrl+0 would go back to a zoom the host set (the one remembered
  // from the last run), not to the page's own size: the shell's zoom is the host's
  // factor, which stays across navigations, as on the other platform. The mouse's back
  // and forward buttons go to the engine's window, which steps through the history on
  // them itself.
  bool on_engine_key(Window& window, UINT key, LPARAM lparam, bool system) {
    bool control = GetKeyState(VK_CONTROL) < 0;
    if (auto action = view_action_of(key, system)) {
      if (*action == ViewAction::Reload && retry(window)) return true;
      if ((*action == ViewAction::Back || *action == ViewAction::Forward) && window.view) {
        window.view->go(*action == ViewAction::Back ? -1 : +1);
        return true;
      }
      if (auto direction = zoom_direction(*action); direction && window.view) {
        // The engine reports no change of the host's own factor.
        window.zoom = zoom_after(window.zoom, *direction);
        window.view->set_zoom(window.zoom);
        report_state(window);
        return true;
      }
    }
    if (accelerators_) {
      MSG message{
          window.hwnd, static_cast<UINT>(system ? WM_SYSKEYDOWN : WM_KEYDOWN), key, lparam, 0, {}};
      if (TranslateAcceleratorW(window.hwnd, accelerators_, &message)) return true;
    }
    return system && !control && open_menu_by_key(window, key);
  }

  // What the window's own Alt+letter does, for a key the engine had: the menu whose title
  // has that letter opens.
  bool open_menu_by_key(Window& window, UINT key) {
    bool letter = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
    if (!letter || !window.menu) return false;
    auto character = static_cast<char>(key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key);
    if (mnemonic_keys_.find(character) == std::string::npos) return false;
    PostMessageW(window.hwnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(character));
    return true;
  }

  // --- The shell's page for a main document that did not load --------------------------

  static LoadFailure failure_of(const NavigationEnd& end) {
    // The server answered (an error page of its own, a sign-in): not ours to replace.
    if (end.http_status > 0) return LoadFailure::Interrupted;
    switch (end.status) {
      case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT:
      case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED:
      case COREWEBVIEW2_WEB_ERROR_STATUS_CLIENT_CERTIFICATE_CONTAINS_ERRORS:
      case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_REVOKED:
      case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID:
        return LoadFailure::Certificate;
      case COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE:
        return LoadFailure::Unreachable;
      case COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT:
        return LoadFailure::TimedOut;
      case COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET:
        return LoadFailure::ConnectionLost;
      case COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED:
        return LoadFailure::Offline;
      case COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT:
        return LoadFailure::Refused;
      case COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED:
        return LoadFailure::HostNotFound;
      case COREWEBVIEW2_WEB_ERROR_STATUS_ERROR_HTTP_INVALID_SERVER_RESPONSE:
      case COREWEBVIEW2_WEB_ERROR_STATUS_REDIRECT_FAILED:
      case COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR:
      // A status the engine does not name (a port it refuses, among others) without any
      // answer of the server: with the engine's own page off, the window would stay blank.
      case COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN:
        return LoadFailure::Other;
      default:
        // NOTE: a navigation that a download takes over ends as CONNECTION_ABORTED before
        // the download starts, and a newer navigation or window.stop() as
        // OPERATION_CANCELED; neither, nor a sign-in, is the site failing, so the engine
        // keeps them.
        return LoadFailure::Interrupted;
    }
  }

  void on_navigation_completed(Window& window, const NavigationEnd& end) {
    if (!window.error_page || end.own_page) return;
    if (end.success) {
      KillTimer(window.hwnd, kRetryTimer);
      window.error_page->loaded();
      return;
    }
    auto page = window.error_page->failed(platform::utf16_to_utf8(end.uri), failure_of(end),
                                          network_connected_);
    if (page) show_error_page(window, *page);
  }

  // The shell's page in the view, and its retry after the page's pause, if it has one.
  static void show_error_page(Window& window, const ErrorPageState::Page& page) {
    KillTimer(window.hwnd, kRetryTimer);
    if (page.retry_after)
      SetTimer(window.hwnd, kRetryTimer,
               static_cast<UINT>(std::chrono::milliseconds(*page.retry_after).count()), nullptr);
    if (window.view) window.view->show_html(platform::utf8_to_utf16(page.html));
  }

  // --- The engine's processes ------------------------------------------------------------

  static ProcessEnd process_end(std::optional<COREWEBVIEW2_PROCESS_FAILED_REASON> reason) {
    if (!reason) return ProcessEnd::Crashed;
    switch (*reason) {
      case COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED:
        return ProcessEnd::Crashed;
      case COREWEBVIEW2_PROCESS_FAILED_REASON_OUT_OF_MEMORY:
        return ProcessEnd::OutOfMemory;
      case COREWEBVIEW2_PROCESS_FAILED_REASON_UNRESPONSIVE:
        return ProcessEnd::Unresponsive;
      default:
        return ProcessEnd::Ended;
    }
  }

  // NOTE: a frame's renderer (the engine puts its error page into the frame) and the
  // helper processes (GPU, utility, sandbox, plug-ins: started again by the engine) leave
  // the page as it is; a download the network service took with it ends through its own
  // StateChanged. A hung page is given up only after the engine has reported it several
  // times (every few seconds while it hangs), as a long script may still end by itself.
  void on_process_failed(Window& window, COREWEBVIEW2_PROCESS_FAILED_KIND kind,
                         std::optional<COREWEBVIEW2_PROCESS_FAILED_REASON> reason) {
    switch (kind) {
      case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
        restart_view(window);
        return;
      case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
        page_process_ended(window, process_end(reason));
        return;
      case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
        if (window.error_page && window.error_page->unresponsive(now()))
          page_process_ended(window, ProcessEnd::Unresponsive);
        return;
      default:
        return;
    }
  }

  // The address the page showed: the failed one while the shell's page stands for it.
  std::string shown_address(Window& window) {
    if (window.error_page && window.error_page->retry_address())
      return *window.error_page->retry_address();
    std::string source = window.view ? platform::utf16_to_utf8(window.view->source()) : "";
    return source.empty() || source == "about:blank" ? window.address : source;
  }

  void page_process_ended(Window& window, ProcessEnd end) {
    if (!window.error_page || !window.view) return;
    show_error_page(window, window.error_page->process_ended(shown_address(window), end, now()));
  }

  // The browser process has gone, and every controller with it: a new environment and web
  // view in the same window, on the address it showed; the window, its menu and the
  // application's state stay. If the engine cannot be started again, or has gone again
  // within a minute (engine_ends), the run ends.
  void restart_view(Window& window) {
    if (!window.view || !engine_) return;
    window.view->fail_downloads();
    if (!window.engine_ends.ended(now())) {
      if (auto app = window.shared.app())
        engine_failed(*app, engine_error(HRESULT_FROM_WIN32(ERROR_PROCESS_ABORTED)));
      return;
    }
    WebViewSettings settings = window.view->settings();
    settings.address = platform::utf8_to_utf16(shown_address(window));
    settings.zoom = window.zoom;  // the user's zoom stays with the window
    KillTimer(window.hwnd, kRetryTimer);
    if (window.error_page) window.error_page->loaded();
    window.view = std::make_unique<WebView>(window.hwnd, events_for(window));
    window.view->start(*engine_, std::move(settings),
                       [this, serial = window.serial](HRESULT result) {
                         Window* target = window_by_serial(serial);
                         if (SUCCEEDED(result) || !target) return;
                         if (auto app = target->shared.app())
                           engine_failed(*app, engine_error(result));
                       });
  }

  // Loads the failed address again; false when the shell's page is not shown.
  bool retry(Window& window) {
    if (!window.error_page || !window.error_page->retry_address() || !window.view) return false;
    KillTimer(window.hwnd, kRetryTimer);
    window.view->navigate(platform::utf8_to_utf16(*window.error_page->retry_address()));
    return true;
  }

  void watch_network() {
    HMODULE library = LoadLibraryW(L"iphlpapi.dll");
    auto notify = library ? reinterpret_cast<NotifyConnectivityHintChange>(reinterpret_cast<void*>(
                                GetProcAddress(library, "NotifyNetworkConnectivityHintChange")))
                          : nullptr;
    if (!notify) return;
    // The callback comes on a thread of the system's pool; the loop does the rest. The
    // backend lives until the process ends, so the registration is never cancelled.
    notify(
        [](void* context, NetworkConnectivityHint hint) {
          auto* self = static_cast<Win32Backend*>(context);
          bool now = connected(hint.level);
          self->post([self, now] { self->network_changed(now); });
        },
        this, FALSE, &network_notification_);
  }

  void network_changed(bool now) {
    bool back = now && !network_connected_;
    network_connected_ = now;
    if (!back) return;
    for (auto& window : windows_)
      if (window->error_page && window->error_page->retries_by_itself()) retry(*window);
  }

  WebViewEvents events_for(Window& window);
  void on_message(Window& window, const WebMessage& message);

  // What the window is like now, for the shell to remember; the rectangle only in the
  // normal state, so that a maximized window goes back to where it was. A minimized
  // window says nothing: it comes back as it was, and nor does one the page holds in full
  // screen, which gives the window back as it was before.
  static void report_state(Window& window) {
    if (!window.shared.remembers_state() || IsIconic(window.hwnd) || window.full_screen) return;
    bool maximized = IsZoomed(window.hwnd) != 0;
    if (!maximized) {
      RECT outer{};
      GetWindowRect(window.hwnd, &outer);
      window.normal = desktop_rect(outer);
    }
    if (window.normal) window.shared.state_changed({*window.normal, maximized, window.zoom});
  }

  // The whole monitor, without frame and menu bar, and back to what the window was.
  static void set_full_screen(Window& window, bool on) {
    if (on == window.full_screen.has_value()) return;
    HWND hwnd = window.hwnd;
    if (!on) {
      Window::Framed framed = *window.full_screen;
      window.full_screen.reset();
      SetWindowLongPtrW(hwnd, GWL_STYLE, framed.style);
      SetMenu(hwnd, window.menu);
      SetWindowPlacement(hwnd, &framed.placement);
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
      return;
    }
    Window::Framed framed;
    framed.style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    framed.placement.length = sizeof(WINDOWPLACEMENT);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(MONITORINFO);
    if (!GetWindowPlacement(hwnd, &framed.placement) ||
        !GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor))
      return;
    window.full_screen = framed;
    SetMenu(hwnd, nullptr);
    SetWindowLongPtrW(hwnd, GWL_STYLE, framed.style & ~WS_OVERLAPPEDWINDOW);
    const RECT& area = monitor.rcMonitor;
    SetWindowPos(hwnd, HWND_TOP, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  }

  LRESULT handle(Window& window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == Taskbar::button_created_message()) {
      taskbar_.button_created(window.hwnd);
      return 0;
    }
    switch (message) {
      case WM_COMMAND:
        if (HIWORD(wparam) == 0 || HIWORD(wparam) == 1) on_command(window, LOWORD(wparam));
        return 0;
      case WM_SIZE:
        if (window.view) window.view->resize();
        report_state(window);
        return 0;
      case WM_TIMER:
        if (wparam != kRetryTimer) break;
        KillTimer(window.hwnd, kRetryTimer);
        retry(window);
        return 0;
      case WM_MOVE:
        if (window.view) window.view->parent_moved();
        report_state(window);
        return 0;
      case WM_SETFOCUS:
        if (window.view) window.view->focus();
        return 0;
      case WM_GETMINMAXINFO:
        if (window.min_inner_size) {
          // Fitted to the monitor the window is on now, which may have changed.
          UINT dpi = GetDpiForWindow(window.hwnd);
          MONITORINFO on{};
          on.cbSize = sizeof(on);
          std::optional<MonitorArea> monitor;
          if (GetMonitorInfoW(MonitorFromWindow(window.hwnd, MONITOR_DEFAULTTONEAREST), &on))
            monitor = MonitorArea{desktop_rect(on.rcWork), false};
          SIZE least = outer_size(window.hwnd,
                                  fitted(window.hwnd, *window.min_inner_size, monitor, dpi), dpi);
          auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
          info->ptMinTrackSize = {least.cx, least.cy};
        }
        return 0;
      case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window.hwnd, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      case WM_DESTROY: {
        SetWindowLongPtrW(window.hwnd, GWLP_USERDATA, 0);
        std::unique_ptr<Window> gone;
        for (auto& entry : windows_)
          if (entry.get() == &window) gone = std::move(entry);
        std::erase(windows_, nullptr);
        gone->view.reset();
        if (gone->menu) {
          SetMenu(gone->hwnd, nullptr);
          DestroyMenu(gone->menu);
        }
        if (auto app = gone->shared.app(); app && gone->created)
          window_closed(*app, gone->shared.label());
        return 0;
      }
    }
    return DefWindowProcW(window.hwnd, message, wparam, lparam);
  }

  std::thread::id loop_thread_;
  HWND loop_window_;
  std::mutex tasks_mutex_;
  std::deque<std::function<void()>> tasks_;
  bool quit_requested_ = false;

  std::optional<Menu> menu_;
  MenuTexts menu_texts_;
  std::vector<MenuAction> actions_;  // by command - kFirstCommand
  std::vector<std::pair<const MenuItem*, UINT>> item_commands_;
  HACCEL accelerators_ = nullptr;
  std::string mnemonic_keys_;  // the menu bar titles' Alt keys, in lower case

  bool network_connected_ = true;
  HANDLE network_notification_ = nullptr;

  std::vector<std::unique_ptr<Window>> windows_;
  std::uint64_t next_serial_ = 1;
  std::optional<Engine> engine_;

  Taskbar taskbar_{[this] {
    std::vector<HWND> shown;
    for (auto& window : windows_) shown.push_back(window->hwnd);
    return shown;
  }};
  std::map<UINT_PTR, std::function<void()>> timers_;
  UINT_PTR next_timer_ = 1;
};

LRESULT CALLBACK Win32Backend::window_procedure(HWND hwnd, UINT message, WPARAM wparam,
                                                LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    static_cast<Window*>(create->lpCreateParams)->hwnd = hwnd;
  }
  auto* window = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!window) return DefWindowProcW(hwnd, message, wparam, lparam);
  return window->backend->handle(*window, message, wparam, lparam);
}

LRESULT CALLBACK loop_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kTaskMessage) {
    if (auto* backend = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
      backend->run_next_task();
    return 0;
  }
  if (message == WM_TIMER) {
    if (auto* backend = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
      backend->run_timer(wparam);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

std::optional<Path> Win32Backend::run_folder_dialog(const FolderDialog& dialog, HWND main) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
    return std::nullopt;
  std::optional<Path> chosen;
  {
    ComPtr<IFileOpenDialog> chooser;
    if (SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_PPV_ARGS(&chooser)))) {
      FILEOPENDIALOGOPTIONS options = 0;
      chooser->GetOptions(&options);
      // NOTE: the folder chooser always lets the user create folders; there is no
      // option that would allow it more.
      chooser->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
      chooser->SetTitle(platform::utf8_to_utf16(dialog.title).c_str());
      if (dialog.start_folder) {
        ComPtr<IShellItem> folder;
        if (SUCCEEDED(SHCreateItemFromParsingName(dialog.start_folder->c_str(), nullptr,
                                                  IID_PPV_ARGS(&folder))))
          chooser->SetFolder(folder.Get());
      }
      // Owned by the main window, so that it stays above it and goes with it, yet not modal
      // to it: Show disables its owner, which is a hidden window of this thread's own that
      // the main window owns in turn.
      HWND owner = main ? CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0,
                                          main, nullptr, nullptr, nullptr)
                        : nullptr;
      ComPtr<IShellItem> result;
      PWSTR path = nullptr;
      if (SUCCEEDED(chooser->Show(owner)) && SUCCEEDED(chooser->GetResult(&result)) &&
          SUCCEEDED(result->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path)
        chosen = Path(take_co_string(path));
      if (owner) DestroyWindow(owner);
    }
  }
  CoUninitialize();
  return chosen;
}

// Every download of the engine counts for the indicator, whatever its hook says. The
// engine gives the bytes (and the size it knows) from the start, which starts it there.
void report_download_bytes(Window& window, const DownloadBytes& bytes) {
  auto app = window.shared.app();
  if (!app) return;
  auto received = static_cast<std::uint64_t>(std::max<std::int64_t>(bytes.received, 0));
  std::optional<std::uint64_t> total;
  if (bytes.total >= 0) total = static_cast<std::uint64_t>(bytes.total);
  download_received(*app, bytes.id, received, total);
}

void report_download_ended(Window& window, const DownloadEnd& end) {
  if (auto app = window.shared.app()) download_ended(*app, end.id, end.success);
}

PermissionKind permission_kind(COREWEBVIEW2_PERMISSION_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_PERMISSION_KIND_MICROPHONE:
      return PermissionKind::Microphone;
    case COREWEBVIEW2_PERMISSION_KIND_CAMERA:
      return PermissionKind::Camera;
    case COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION:
      return PermissionKind::Geolocation;
    case COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS:
      return PermissionKind::Notifications;
    case COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ:
      return PermissionKind::ClipboardRead;
    case COREWEBVIEW2_PERMISSION_KIND_MIDI_SYSTEM_EXCLUSIVE_MESSAGES:
      return PermissionKind::Midi;
    default:
      // Sensors, several automatic downloads, files, autoplay, local fonts, window
      // management, and whatever a newer engine adds.
      return PermissionKind::Other;
  }
}

WebViewEvents Win32Backend::events_for(Window& window) {
  WebViewEvents events;
  events.message = [this, &window](const WebMessage& message) { on_message(window, message); };
  events.new_window = [&window](const EngineWindowRequest& request) {
    NewWindowRequest event;
    event.address = platform::utf16_to_utf8(request.uri);
    event.features = {request.x, request.y, request.width, request.height};
    // The engine consumes the user activation with the request it grants it to, so a
    // later request of the same click is no longer user-initiated: each user-initiated
    // request counts as an activation of its own.
    event.user_activation = request.user_initiated;
    if (request.user_initiated) ++window.activations;
    event.activation = window.activations;
    window.shared.new_window(event);
  };
  events.download_starting = [&window](const DownloadStart& start) {
    WebViewEvents::DownloadTarget target;
    if (!window.shared.has_download_hook()) return target;
    // The engine names no suggestion apart from its proposed path: the name is that
    // path's last component, as the engine made it from the server's or the page's.
    Path proposed(start.proposed_path);
    std::string url = platform::utf16_to_utf8(start.uri),
                name = platform::utf16_to_utf8(proposed.filename().wstring());
    DownloadRequested event{start.id, url, name,
                            proposed.empty() ? std::nullopt : std::optional<Path>(proposed)};
    auto decision = window.shared.download_requested(event);
    target.cancel = decision.cancel;
    if (decision.destination) target.path = decision.destination->wstring();
    return target;
  };
  events.download_finished = [&window](const DownloadEnd& end) {
    report_download_ended(window, end);
    if (!window.shared.has_download_hook()) return;
    std::string url = platform::utf16_to_utf8(end.uri);
    DownloadFinished event{
        end.id, url, end.path ? std::optional<Path>(Path(*end.path)) : std::nullopt, end.success};
    window.shared.download_finished(event);
  };
  events.download_bytes = [&window](const DownloadBytes& bytes) {
    report_download_bytes(window, bytes);
  };
  events.key = [this, &window](UINT key, LPARAM lparam, bool system) {
    return on_engine_key(window, key, lparam, system);
  };
  events.navigation_completed = [this, &window](const NavigationEnd& end) {
    on_navigation_completed(window, end);
  };
  // A file dropped onto a page that does not take it: the engine would replace the page.
  events.top_navigation_starting = [&window](const std::wstring& uri) {
    return top_level_navigation_refused(window.address, platform::utf16_to_utf8(uri));
  };
  events.zoom_changed = [&window](double factor) {
    window.zoom = factor;
    report_state(window);
  };
  events.process_failed = [this, &window](
                              COREWEBVIEW2_PROCESS_FAILED_KIND kind,
                              std::optional<COREWEBVIEW2_PROCESS_FAILED_REASON> reason) {
    // Posted: the view that reports it may be replaced, which it must not be from
    // inside its own handler.
    post([this, serial = window.serial, kind, reason] {
      if (Window* target = window_by_serial(serial)) on_process_failed(*target, kind, reason);
    });
  };
  // The engine names the requesting content's address, not its frame, and gives no verdict
  // on origins: the shell compares that address's origin with the top document's, so that
  // a frame of another origin is nobody's page.
  events.permission = [&window](const PermissionAsk& ask) {
    std::string address = platform::utf16_to_utf8(ask.uri);
    Caller caller = window.shared.caller(address, origin_of_address(address), false);
    caller.top_address = platform::utf16_to_utf8(ask.top_source);
    return window.shared.permission_granted(permission_kind(ask.kind), caller);
  };
  // The engine keeps a full-screen element inside the view; the window covers the monitor
  // only for the top document the grant names. The engine lets a frame of another origin
  // go full screen only where its top document allows it (allowfullscreen), so the change
  // stands for the top document. Leaving full screen always gives the window back.
  events.full_screen = [&window](bool contains, const std::wstring& top_source) {
    std::string top = platform::utf16_to_utf8(top_source);
    set_full_screen(window,
                    contains && window.shared.permission_granted(
                                    PermissionKind::FullScreen,
                                    window.shared.caller(top, origin_of_address(top), true)));
  };
  return events;
}

// A bridge call: command and arguments are the page's; where it comes from is what the
// engine says of the sending document, never anything the message says.
void Win32Backend::on_message(Window& window, const WebMessage& message) {
  auto call = parse_bridge_call(platform::utf16_to_utf8(message.json));
  if (!call) return;  // without an id there is nobody to answer
  auto app = window.shared.app();
  if (!app) return;
  std::string source = platform::utf16_to_utf8(message.source);
  // Raised after a document of another origin arrived: its reply would reach that document.
  if (!sent_by_present_document(source, platform::utf16_to_utf8(message.present))) return;
  Caller caller =
      window.shared.caller(std::move(source), std::move(call->origin), message.frame == 0);
  caller.document_unloading = call->unloading;
  // The engine gives no verdict on the origins; the shell compares them.
  caller.top_address = platform::utf16_to_utf8(message.top_source);
  // The reply goes to the calling document only: if its frame (or the top) has moved on
  // meanwhile, the view drops it.
  ReplySender send = [this, serial = window.serial, frame = message.frame,
                      document = message.document, id = std::move(call->id)](Reply reply) {
    if (Window* target = window_by_serial(serial); target && target->view)
      target->view->post_reply(
          frame, document, platform::utf8_to_utf16(bridge_reply(id, reply.resolved, reply.json)));
  };
  receive_call(*app, caller, call->command_literal, call->arguments, std::move(send));
}

std::expected<void, Error> Win32Backend::create_window(App& app, WindowOptions options) {
  std::wstring title = platform::utf8_to_utf16(options.title);
  const auto runtime_missing = std::unexpected(Error{ErrorKind::RuntimeMissing, "WebView2"});
  if (!engine_) engine_ = Engine::find();
  if (!engine_) return runtime_missing;

  auto record = std::make_unique<Window>(this, next_serial_++, app, options);
  Window* window = record.get();
  windows_.push_back(std::move(record));

  HWND hwnd = CreateWindowExW(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                              GetModuleHandleW(nullptr), window);
  if (!hwnd) {
    std::erase_if(windows_, [&](const auto& w) { return w.get() == window; });
    return std::unexpected(
        Error{ErrorKind::WindowFailed, platform::system_message(static_cast<int>(GetLastError()))});
  }
  attach_menu(*window);

  // The inner size at the DPI of the monitor the window is on, fitted to the primary
  // monitor's work area; the frame and the menu bar come on top of it. A second pass takes
  // up what the system measures differently. A remembered place is the outer rectangle.
  UINT dpi = GetDpiForWindow(hwnd);
  auto screens = monitors();
  std::optional<LogicalSize> inner;
  if (options.inner_size)
    inner = fitted(hwnd, *options.inner_size, monitor_for(std::nullopt, screens), dpi);
  SIZE initial = inner ? outer_size(hwnd, *inner, dpi) : SIZE{0, 0};
  Placement placement = place_window(options.remembered_state, screens, initial.cx, initial.cy,
                                     invisible_border(dpi));
  if (placement.rect) {
    SetWindowPos(hwnd, nullptr, placement.rect->x, placement.rect->y, placement.rect->width,
                 placement.rect->height, SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (inner) {
    SetWindowPos(hwnd, nullptr, 0, 0, initial.cx, initial.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{};
    GetClientRect(hwnd, &client);
    int dx = scaled(inner->width, dpi) - (client.right - client.left);
    int dy = scaled(inner->height, dpi) - (client.bottom - client.top);
    if (dx || dy)
      SetWindowPos(hwnd, nullptr, 0, 0, initial.cx + dx, initial.cy + dy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (placement.zoom) window->zoom = *placement.zoom;
  ShowWindow(hwnd, placement.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  UpdateWindow(hwnd);

  // The web view: the engine answers asynchronously; the loop runs meanwhile, so that
  // creation failures still reach the caller as this window's failure.
  WebViewSettings settings;
  if (auto base = platform::known_folder(platform::KnownFolder::LocalAppData))
    settings.user_data_folder =
        (*base / platform::utf8_to_utf16(app.context().identifier) / L"EBWebView").wstring();
  if (options.user_agent) settings.user_agent = platform::utf8_to_utf16(*options.user_agent);
  settings.scripts.push_back(platform::utf8_to_utf16(hardening_script()));
  settings.scripts.push_back(transport_script());
  for (const auto& script : app.context().page_scripts)
    settings.scripts.push_back(platform::utf8_to_utf16(script));
  settings.address = platform::utf8_to_utf16(options.address);
  settings.developer_tools = options.developer_tools;
  settings.own_error_page = options.error_page.has_value();
  settings.zoom = placement.zoom;
  if (options.error_page)
    window->error_page.emplace(std::move(*options.error_page), options.address);

  window->view = std::make_unique<WebView>(hwnd, events_for(*window));
  auto outcome = std::make_shared<std::optional<HRESULT>>();
  window->view->start(*engine_, std::move(settings),
                      [outcome](HRESULT result) { *outcome = result; });
  std::uint64_t serial = window->serial;
  MSG message;
  while (!*outcome && !quit_requested_ && window_by_serial(serial)) {
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    dispatch(message);
  }
  if (!window_by_serial(serial) || !*outcome) return {};  // closed before the engine was ready
  if (HRESULT result = **outcome; FAILED(result)) {
    // The shell forgets a window whose creation failed by itself; reported closed, it
    // would end the loop, and the quit message left in the queue would close the box
    // that tells the user why at once.
    window->created = false;
    DestroyWindow(hwnd);
    return std::unexpected(engine_error(result));
  }
  if (!window->view->has_frames_and_downloads())
    report_notice(app, Notice::EngineLacksFramesAndDownloads);
  return {};
}

bool register_classes(HINSTANCE instance) {
  WNDCLASSEXW loop{};
  loop.cbSize = sizeof(loop);
  loop.lpfnWndProc = &loop_procedure;
  loop.hInstance = instance;
  loop.lpszClassName = kLoopClass;
  if (!RegisterClassExW(&loop)) return false;

  // The default icon at the large-icon size, 32 where the system reports less than 1.
  int width = GetSystemMetrics(SM_CXICON), height = GetSystemMetrics(SM_CYICON);
  if (width < 1) width = 32;
  if (height < 1) height = 32;
  WNDCLASSEXW window{};
  window.cbSize = sizeof(window);
  window.lpfnWndProc = &Win32Backend::window_procedure;
  window.hInstance = instance;
  window.hIcon = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(kApplicationIcon), IMAGE_ICON, width, height, 0));
  window.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window.lpszClassName = kWindowClass;
  return RegisterClassExW(&window) != 0;
}

}  // namespace

std::expected<std::unique_ptr<Backend>, Error> create_backend() {
  // The manifest declares no DPI awareness: the process sets it before any window exists.
  if (!SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  if (FAILED(com)) return std::unexpected(Error{ErrorKind::ComFailed, ""});
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!register_classes(instance)) return std::unexpected(Error{ErrorKind::WindowClassFailed, ""});
  HWND loop =
      CreateWindowExW(0, kLoopClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  if (!loop) return std::unexpected(Error{ErrorKind::LoopWindowFailed, ""});
  return std::make_unique<Win32Backend>(loop);
}

}  // namespace shell::win32

namespace shell {

std::expected<std::unique_ptr<Backend>, Error> create_platform_backend() {
  return win32::create_backend();
}

}  // namespace shell
