// A stand-in for the WebView2 engine, for tests only. Built as a DLL and placed beside a
// test build as WebView2Loader.dll, it implements the interfaces the backend declares,
// writes what the backend asks of it to a log and fires the engine's events when a test
// asks for them.
//
// Control: APPHUELLE_STANDIN names a folder. The stand-in appends one JSON object per line
// to "protokoll.jsonl" there, and every 25 ms it takes the files "befehl-*.json" in name
// order, runs each and deletes it. APPHUELLE_STANDIN_MODUS=ohne-laufzeit makes it answer
// as a loader that finds no runtime; APPHUELLE_STANDIN_VERZOEGERUNG=<ms> makes it that slow
// to give the backend its controller, as a real engine can be at its first start.
// APPHUELLE_STANDIN_CHROMIUM=<port> puts a real Chromium behind the same objects (README.md).
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "channel.h"
#include "shell/win32/com.h"
#include "shell/win32/taskbar.h"

using nlohmann::json;
using shell::win32::ComPtr;

namespace {

// Gives an empty string for a variable that is unset, empty or too long for the buffer, so callers
// can't tell these cases apart and treat them all as "not configured".
std::wstring environment(const wchar_t* name) {
  wchar_t buffer[4096];
  DWORD length = GetEnvironmentVariableW(name, buffer, 4096);
  // On success the call returns the length without the terminator. When the buffer is too small it
  // returns the size needed instead, which is 4096 or more, and the buffer must not be read. The
  // longest value accepted is therefore 4095 characters.
  return length > 0 && length < 4096 ? std::wstring(buffer, length) : std::wstring();
}

// Read from the environment on the first call and kept for the life of the process, so changing
// the variable later has no effect. An empty result turns off the log, the command files and the
// taskbar registration.
std::wstring control_folder() {
  static std::wstring folder = environment(L"APPHUELLE_STANDIN");
  return folder;
}

// Appends one entry as one line. Compact output (indent -1) escapes line breaks inside strings, so
// an entry can't spill onto a second line, and the replace handler substitutes invalid UTF-8 where
// the default would throw out of a COM method.
void log(json entry) {
  if (control_folder().empty()) return;
  std::string line = entry.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  // Opening with append access alone makes the write land at the end of the file, and the sharing
  // flags let a test read while the log grows. OPEN_ALWAYS creates the file but not its folder. If
  // the open fails, the entry is dropped without a word.
  HANDLE file = CreateFileW((control_folder() + L"\\protokoll.jsonl").c_str(), FILE_APPEND_DATA,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

// COM getters hand a string to the caller, who frees it with CoTaskMemFree, so the copy has to
// come from CoTaskMemAlloc. The terminator is counted in: with Windows' two-byte wchar_t, "abc"
// takes (3 + 1) * 2 = 8 bytes. Returns null when the allocation fails.
LPWSTR co_string(const std::wstring& text) {
  std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (copy) memcpy(copy, text.c_str(), bytes);
  return copy;
}

// The common ending of the string getters. An empty text still gives an allocated string holding
// just the terminator, so a null result always means that memory ran out.
HRESULT out_string(const std::wstring& text, LPWSTR* value) {
  if (!value) return E_POINTER;
  *value = co_string(text);
  return *value ? S_OK : E_OUTOFMEMORY;
}

// --- Reference counting and interface lists -------------------------------------------

template <class Self, class... Interfaces>
class Object : public Interfaces... {
 public:
  // Release deletes the object through this base class, so the destructor has to be virtual for
  // the members of Self to be destroyed too.
  virtual ~Object() = default;
  // Looks for the interface in three steps: IUnknown, then the interfaces in the template's list,
  // then whatever Self adds in extra_interface. A reference is added just once, after one of them
  // has filled in the pointer; on failure the pointer stays null.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    bool found = riid == __uuidof(IUnknown);
    // With several interfaces the object has several IUnknown bases. Going through the first
    // listed interface gives the same address on each request, which COM requires because clients
    // compare IUnknown pointers to tell whether two objects are one.
    if (found) *object = static_cast<IUnknown*>(static_cast<First*>(this));
    // The fold runs over the listed interfaces and stops at the first match. The comma expression
    // stores the pointer, cast to exactly that interface, and then yields true; the cast matters
    // because each base may sit at a different address.
    found =
        found || ((riid == __uuidof(Interfaces) ? (*object = static_cast<Interfaces*>(this), true)
                                                : false) ||
                  ...);
    // The list names only the newest level of an interface, and its __uuidof does not match the
    // older levels it inherits from. Self reports those itself. The cast to Self picks its version
    // at compile time, so a class that declares none gets the default below.
    if (!found && !static_cast<Self*>(this)->extra_interface(riid, object)) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // The count is taken into a local before the deletion, because the member is gone once the
  // object has deleted itself.
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  bool extra_interface(REFIID, void**) { return false; }

 private:
  using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
  // Starts at one: the creator owns the new object from the start, and make() takes over exactly
  // this reference.
  std::atomic<ULONG> references_{1};
};

// Attach takes over the reference the object was born with. Assigning the raw pointer to the
// ComPtr would add a second one that nobody gives back, and the object would never be destroyed.
template <class T, class... Args>
ComPtr<T> make(Args&&... args) {
  ComPtr<T> object;
  object.Attach(new T(std::forward<Args>(args)...));
  return object;
}

// Event handlers a test can fire, by registration token.
template <class Handler>
class Event {
 public:
  // Tokens count up from 1 within one event and are not given out again after a removal, so an old
  // token can't remove a newer handler. The list's ComPtr keeps the handler alive until it is
  // removed or the event goes away.
  HRESULT add(Handler* handler, EventRegistrationToken* token) {
    if (!handler || !token) return E_POINTER;
    token->value = ++next_;
    handlers_.emplace_back(token->value, handler);
    return S_OK;
  }
  // A token that is not in the list removes nothing and still reports success.
  HRESULT remove(EventRegistrationToken token) {
    std::erase_if(handlers_, [&](const auto& entry) { return entry.first == token.value; });
    return S_OK;
  }
  // Calls the handlers in the order they were added, synchronously, so code that fires an event
  // can read their decisions from the argument object straight afterwards. The round works on a
  // copy: a handler removed during it is still called, one added during it has to wait for the
  // next. What Invoke returns is ignored.
  template <class... Args>
  void fire(Args... args) {
    auto copy = handlers_;  // a handler may remove itself
    for (auto& [token, handler] : copy) handler->Invoke(args...);
  }
  // Logged in many entries as "abonniert", so that a test can see whether the program has
  // subscribed, or has unsubscribed again.
  std::size_t size() const { return handlers_.size(); }

 private:
  std::int64_t next_ = 0;
  std::vector<std::pair<std::int64_t, ComPtr<Handler>>> handlers_;
};

// Fills a slot of the interface that has to exist for the class to be concrete. The parameters are
// given as types without names, since the body uses none of them; output parameters are left as
// they were.
#define NOT_USED(name, ...)                              \
  HRESULT STDMETHODCALLTYPE name(__VA_ARGS__) override { \
    return E_NOTIMPL;                                    \
  }

// An event the program subscribes to: add_ and remove_ of the interface, kept in an Event.
#define EVENT_SOURCE(name, handler_type, event)                                              \
  HRESULT STDMETHODCALLTYPE add_##name(handler_type* handler, EventRegistrationToken* token) \
      override {                                                                             \
    return event.add(handler, token);                                                        \
  }                                                                                          \
  HRESULT STDMETHODCALLTYPE remove_##name(EventRegistrationToken token) override {           \
    return event.remove(token);                                                              \
  }

// --- Work on the caller's thread, later ----------------------------------------------

std::map<UINT_PTR, std::function<void()>> timed_tasks;
// Timer id 1 belongs to the repeating poll for command files. Delayed tasks take their ids from 2
// upwards, which is how the window procedure tells the two kinds apart.
constexpr UINT_PTR kPollTimer = 1;

HWND later_window = nullptr;
// First in, first out, with one kLater message posted for each entry. Code here relies on that
// order, for example to have a navigation's start come before its end.
std::deque<std::function<void()>> later_tasks;
constexpr UINT kLater = WM_APP + 7;
constexpr UINT kArrived = WM_APP + 8;  // the mapper has sent something
void poll_commands();
void on_engine(const json& event);

// The one place where deferred work runs: mapper events, queued tasks, delayed tasks and the
// command poll all arrive here as window messages, on the thread that created the window.
LRESULT CALLBACK later_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The reader thread posts one message for each line, but this loop empties the whole queue at
  // once. The messages left over then find nothing and do no harm.
  if (message == kArrived) {
    while (auto event = standin::channel::take()) on_engine(*event);
    return 0;
  }
  // Runs one task for each message. The task is moved out and popped before it runs, because it
  // may queue further tasks or enter a message loop of its own, from which this procedure is
  // called again.
  if (message == kLater && !later_tasks.empty()) {
    auto task = std::move(later_tasks.front());
    later_tasks.pop_front();
    task();
    return 0;
  }
  // A delayed task runs once, but a Windows timer repeats. It is stopped first, so that a task
  // which opens a dialog, and with it a nested message loop, isn't started again by its own timer.
  if (message == WM_TIMER && wparam != kPollTimer) {
    KillTimer(hwnd, wparam);
    auto found = timed_tasks.find(wparam);
    // A tick that was already in the queue when the timer was stopped can still arrive; its task
    // is gone from the map by then.
    if (found == timed_tasks.end()) return 0;
    auto task = std::move(found->second);
    timed_tasks.erase(found);
    task();
    return 0;
  }
  if (message == WM_TIMER) {
    poll_commands();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// The engine answers asynchronous calls later, from the message loop, as the real one does.
HWND loop_window() {
  // Created on first use, by whichever thread calls first, and messages to it are handled in that
  // thread's message loop. That decides where the callbacks and events run. The poll for command
  // files begins here too, so no command is taken before the program has made a call that gets
  // this far.
  if (!later_window) {
    WNDCLASSW type{};
    type.lpfnWndProc = &later_procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"StandInLater";
    RegisterClassW(&type);
    // A message-only window: it is not visible, has no place on the desktop and does not turn up
    // when top-level windows are listed, so it can't be mistaken for one of the program's.
    later_window = CreateWindowExW(0, L"StandInLater", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   type.hInstance, nullptr);
    SetTimer(later_window, kPollTimer, 25, nullptr);
  }
  return later_window;
}

// Queues the task before posting its message, so that the message finds it. The caller always
// returns first, as the task runs only when the message loop gets to it.
void later(std::function<void()> task) {
  later_tasks.push_back(std::move(task));
  PostMessageW(loop_window(), kLater, 0, 0);
}

// The same after a while.
void later(std::function<void()> task, UINT milliseconds) {
  // Goes through the plain queue first, so that the timer is set on the thread that owns the
  // window and after the window has been made. The delay therefore counts from the moment that
  // queued step runs, not from this call.
  later([task = std::move(task), milliseconds]() mutable {
    static UINT_PTR next = kPollTimer + 1;
    UINT_PTR id = next++;
    timed_tasks.emplace(id, std::move(task));
    SetTimer(later_window, id, milliseconds, nullptr);
  });
}

// --- Chromium behind the mapping process --------------------------------------------

// With APPHUELLE_STANDIN_CHROMIUM=<port> the web content is a real Chromium: the program's
// calls go to the mapping process on that port, and the engine's events come from it
// (on_engine). The control folder's commands and log stay as they are.
int chromium_port() {
  // Read once. _wtoi gives 0 for an empty or non-numeric text, which chromium() takes as "off", so
  // the scripted mode is the default.
  static int port = _wtoi(environment(L"APPHUELLE_STANDIN_CHROMIUM").c_str());
  return port;
}
bool chromium() {
  return chromium_port() > 0;
}

// One way, with no result: if the connection is not open, the message is dropped. Calls that need
// a reply use ask().
void tell(const json& message) {
  standin::channel::send(message);
}

// A call whose answer the mapper sends back under the call's number ("frage").
std::map<std::int64_t, std::function<void(const json&)>> awaiting;
void ask(json message, std::function<void(const json&)> answer) {
  static std::int64_t next = 0;
  message["frage"] = ++next;
  awaiting[next] = std::move(answer);
  tell(message);
}

// Accepts null, which becomes an empty string, so callers can pass on optional COM strings without
// a check.
std::string narrow(LPCWSTR text) {
  return text ? platform::utf16_to_utf8(text) : std::string();
}

// --- Settings -----------------------------------------------------------------------

class Settings final : public Object<Settings, ICoreWebView2Settings2> {
 public:
  // The template's list names ICoreWebView2Settings2 alone, so the older level has to be offered
  // here. No reference is added: QueryInterface does that after this returns true.
  bool extra_interface(REFIID riid, void** object) {
    if (riid != __uuidof(ICoreWebView2Settings)) return false;
    *object = static_cast<ICoreWebView2Settings*>(this);
    return true;
  }
  std::wstring user_agent = L"StandIn/1.0";
  // web_message is acted on: on_engine drops the page's messages while it is false. dialogs is
  // just kept here and passed on to the mapper.
  BOOL web_message = TRUE, dialogs = TRUE;
  // Changes matter to the mapper only when a real Chromium is behind the view; in scripted mode
  // this does nothing and the log is the sole record.
  static void forward(const char* name, json value) {
    if (chromium()) tell({{"op", "einstellung"}, {"name", name}, {"wert", std::move(value)}});
  }

  HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* value) override {
    *value = web_message;
    return S_OK;
  }
  // The comparison with 0 turns the integer BOOL into a JSON true or false. Switching messages off
  // affects those that come from Chromium; a test's "nachricht" command reaches the handlers
  // regardless.
  HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL value) override {
    web_message = value;
    forward("IsWebMessageEnabled", value != 0);
    log({{"ereignis", "einstellung"}, {"name", "IsWebMessageEnabled"}, {"wert", value != 0}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* value) override {
    *value = dialogs;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL value) override {
    dialogs = value;
    forward("AreDefaultScriptDialogsEnabled", value != 0);
    log({{"ereignis", "einstellung"},
         {"name", "AreDefaultScriptDialogsEnabled"},
         {"wert", value != 0}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* value) override {
    return out_string(user_agent, value);
  }
  // Null is refused because a std::wstring can't be assigned from it. The stored value also
  // appears in the log entry of each later Navigate, which shows whether it was set in time for
  // that request.
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR value) override {
    if (!value) return E_INVALIDARG;
    user_agent = value;
    forward("UserAgent", narrow(value));
    log({{"ereignis", "user_agent"}, {"wert", platform::utf16_to_utf8(user_agent)}});
    return S_OK;
  }
  NOT_USED(get_IsScriptEnabled, BOOL*)
  NOT_USED(put_IsScriptEnabled, BOOL)
  NOT_USED(get_IsStatusBarEnabled, BOOL*)
  NOT_USED(put_IsStatusBarEnabled, BOOL)
  BOOL dev_tools = TRUE, error_page = TRUE;  // the engine's defaults
  HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* value) override {
    *value = dev_tools;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) override {
    dev_tools = value;
    forward("AreDevToolsEnabled", value != 0);
    log({{"ereignis", "einstellung"}, {"name", "AreDevToolsEnabled"}, {"wert", value != 0}});
    return S_OK;
  }
  NOT_USED(get_AreDefaultContextMenusEnabled, BOOL*)
  NOT_USED(put_AreDefaultContextMenusEnabled, BOOL)
  NOT_USED(get_AreHostObjectsAllowed, BOOL*)
  NOT_USED(put_AreHostObjectsAllowed, BOOL)
  NOT_USED(get_IsZoomControlEnabled, BOOL*)
  NOT_USED(put_IsZoomControlEnabled, BOOL)
  HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL* value) override {
    *value = error_page;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL value) override {
    error_page = value;
    forward("IsBuiltInErrorPageEnabled", value != 0);
    log({{"ereignis", "einstellung"}, {"name", "IsBuiltInErrorPageEnabled"}, {"wert", value != 0}});
    return S_OK;
  }
};

// --- Event arguments ------------------------------------------------------------------

class MessageArgs final : public Object<MessageArgs, ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  // The JSON is passed on as text and not parsed here, so a test can hand the program a malformed
  // message as well.
  MessageArgs(std::wstring source, std::wstring json)
      : source_(std::move(source)), json_(std::move(json)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override {
    return out_string(source_, value);
  }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) override {
    return out_string(json_, value);
  }
  // The message is held as JSON, so a handler that asks for a plain string gets null and an error
  // and has to read get_WebMessageAsJson instead.
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override {
    *value = nullptr;
    return E_INVALIDARG;
  }

 private:
  std::wstring source_, json_;
};

// Fixed answers: every new window asks for position 10, 20 and a size of 400 by 300.
class Features final : public Object<Features, ICoreWebView2WindowFeatures> {
 public:
  HRESULT STDMETHODCALLTYPE get_HasPosition(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HasSize(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Left(UINT32* value) override {
    *value = 10;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Top(UINT32* value) override {
    *value = 20;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Height(UINT32* value) override {
    *value = 300;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Width(UINT32* value) override {
    *value = 400;
    return S_OK;
  }
  NOT_USED(get_ShouldDisplayMenuBar, BOOL*)
  NOT_USED(get_ShouldDisplayStatus, BOOL*)
  NOT_USED(get_ShouldDisplayToolbar, BOOL*)
  NOT_USED(get_ShouldDisplayScrollBars, BOOL*)
};

// The code that fires the event creates this object, lets the handlers write into it and then
// reads handled and new_window. There is no deferral, so a decision has to be made before the
// handler returns.
class NewWindowArgs final : public Object<NewWindowArgs, ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  NewWindowArgs(std::wstring uri, bool user) : uri_(std::move(uri)), user_(user) {}
  BOOL handled = FALSE;
  ComPtr<ICoreWebView2> new_window;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override { return out_string(uri_, value); }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* value) override {
    // The ComPtr takes a reference, so the view given by a handler lives at least as long as these
    // arguments.
    new_window = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** value) override {
    *value = new_window.Get();
    // The getter hands out a reference of its own, as COM getters must. Without a window the
    // result is null, which is no error here.
    if (*value) (*value)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override {
    *value = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    *value = user_;
    return S_OK;
  }
  NOT_USED(GetDeferral, ICoreWebView2Deferral**)
  HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures** value) override {
    *value = make<Features>().Detach();
    return S_OK;
  }

 private:
  std::wstring uri_;
  bool user_;
};

// A permission request of the page's, at the level that keeps an answer out of the profile.
class PermissionArgs final
    : public Object<PermissionArgs, ICoreWebView2PermissionRequestedEventArgs3> {
 public:
  PermissionArgs(std::wstring uri, COREWEBVIEW2_PERMISSION_KIND kind, bool user)
      : uri_(std::move(uri)), kind_(kind), user_(user) {}
  // Stays at the default when no handler decides, and the log then shows that value.
  COREWEBVIEW2_PERMISSION_STATE state = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
  BOOL saves_in_profile = TRUE;  // the engine's default
  // Only the third level is in the template's list; handlers are given the object as the first
  // level and may ask for either of the older two.
  bool extra_interface(REFIID riid, void** object) {
    if (riid == __uuidof(ICoreWebView2PermissionRequestedEventArgs))
      *object = static_cast<ICoreWebView2PermissionRequestedEventArgs*>(this);
    else if (riid == __uuidof(ICoreWebView2PermissionRequestedEventArgs2))
      *object = static_cast<ICoreWebView2PermissionRequestedEventArgs2*>(this);
    else
      return false;
    return true;
  }
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override { return out_string(uri_, value); }
  HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* value) override {
    *value = kind_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    *value = user_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* value) override {
    *value = state;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE value) override {
    state = value;
    return S_OK;
  }
  NOT_USED(GetDeferral, ICoreWebView2Deferral**)
  NOT_USED(get_Handled, BOOL*)
  NOT_USED(put_Handled, BOOL)
  HRESULT STDMETHODCALLTYPE get_SavesInProfile(BOOL* value) override {
    *value = saves_in_profile;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_SavesInProfile(BOOL value) override {
    saves_in_profile = value;
    return S_OK;
  }

 private:
  std::wstring uri_;
  COREWEBVIEW2_PERMISSION_KIND kind_;
  bool user_;
};

// One number per navigation, as the engine gives them.
UINT64 next_navigation_id() {
  // One counter for the whole process, starting at 1, so 0 is free to mean "no number".
  static UINT64 next = 1;
  return next++;
}

class NavigationArgs final
    : public Object<NavigationArgs, ICoreWebView2NavigationStartingEventArgs> {
 public:
  NavigationArgs(std::wstring uri, bool user, UINT64 id, bool redirected = false)
      : uri_(std::move(uri)), user_(user), id_(id), redirected_(redirected) {}
  BOOL cancel = FALSE;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override { return out_string(uri_, value); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    *value = user_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* value) override {
    *value = redirected_;
    return S_OK;
  }
  NOT_USED(get_RequestHeaders, ICoreWebView2HttpRequestHeaders**)
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override {
    *value = cancel;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancel = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) override {
    *value = id_;
    return S_OK;
  }

 private:
  std::wstring uri_;
  bool user_;
  UINT64 id_;
  bool redirected_;
};

class ContentArgs final : public Object<ContentArgs, ICoreWebView2ContentLoadingEventArgs> {
 public:
  explicit ContentArgs(UINT64 id, bool error_page = false) : id_(id), error_page_(error_page) {}
  HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* value) override {
    *value = error_page_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) override {
    *value = id_;
    return S_OK;
  }

 private:
  UINT64 id_;
  bool error_page_;
};

class KeyArgs final : public Object<KeyArgs, ICoreWebView2AcceleratorKeyPressedEventArgs> {
 public:
  KeyArgs(UINT key, bool system) : key_(key), system_(system) {}
  BOOL handled = FALSE;
  // Reports key presses only, no releases. With Alt held Windows treats a press as a system key,
  // hence the two kinds.
  HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* value) override {
    *value = system_ ? COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN
                     : COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* value) override {
    *value = key_;
    return S_OK;
  }
  // The layout is that of a WM_KEYDOWN parameter: a repeat count of 1 and the other bits clear.
  HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* value) override {
    *value = 1;
    return S_OK;
  }
  NOT_USED(get_PhysicalKeyStatus, COREWEBVIEW2_PHYSICAL_KEY_STATUS*)
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override {
    *value = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }

 private:
  UINT key_;
  bool system_;
};

// Lives in the downloads map under the number a test or the mapper gave it, so that later commands
// and events can find it. The program may hold references of its own, which keep it alive after it
// has left the map.
class Download final : public Object<Download, ICoreWebView2DownloadOperation> {
 public:
  explicit Download(std::wstring uri) : uri(std::move(uri)) {}
  std::wstring uri, path;
  COREWEBVIEW2_DOWNLOAD_STATE state = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
  Event<ICoreWebView2StateChangedEventHandler> state_changed;
  Event<ICoreWebView2BytesReceivedChangedEventHandler> bytes_changed;
  INT64 received = 0, total = -1;  // -1: the size is not known, as the engine says it

  EVENT_SOURCE(StateChanged, ICoreWebView2StateChangedEventHandler, state_changed)
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override { return out_string(uri, value); }
  // Empty while DownloadStarting is being handled: the path is copied from the event's arguments
  // once the handlers are done, because one of them may still change it.
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* value) override {
    return out_string(path, value);
  }
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_DOWNLOAD_STATE* value) override {
    *value = state;
    return S_OK;
  }
  EVENT_SOURCE(BytesReceivedChanged, ICoreWebView2BytesReceivedChangedEventHandler, bytes_changed)
  HRESULT STDMETHODCALLTYPE get_TotalBytesToReceive(INT64* value) override {
    *value = total;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_BytesReceived(INT64* value) override {
    *value = received;
    return S_OK;
  }
  NOT_USED(add_EstimatedEndTimeChanged, ICoreWebView2EstimatedEndTimeChangedEventHandler*,
           EventRegistrationToken*)
  NOT_USED(remove_EstimatedEndTimeChanged, EventRegistrationToken)
  NOT_USED(get_ContentDisposition, LPWSTR*)
  NOT_USED(get_MimeType, LPWSTR*)
  NOT_USED(get_EstimatedEndTime, LPWSTR*)
  NOT_USED(get_InterruptReason, COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON*)
  NOT_USED(Cancel)
  NOT_USED(Pause)
  NOT_USED(Resume)
  NOT_USED(get_CanResume, BOOL*)
};

// Pairs the operation with the decisions about it. path starts as the suggested file and may be
// replaced by a handler; after the event, cancel, handled and path are read back.
class DownloadArgs final : public Object<DownloadArgs, ICoreWebView2DownloadStartingEventArgs> {
 public:
  DownloadArgs(ComPtr<Download> download, std::wstring path)
      : download(std::move(download)), path(std::move(path)) {}
  ComPtr<Download> download;
  std::wstring path;
  BOOL cancel = FALSE, handled = FALSE;
  // Constructing the ComPtr adds a reference and Detach leaves it to the caller. Handing out the
  // bare pointer would let the caller's release destroy an object others still use.
  HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** value) override {
    *value = ComPtr<ICoreWebView2DownloadOperation>(download.Get()).Detach();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override {
    *value = cancel;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancel = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* value) override {
    return out_string(path, value);
  }
  HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR value) override {
    if (!value) return E_INVALIDARG;
    path = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override {
    *value = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }
  NOT_USED(GetDeferral, ICoreWebView2Deferral**)
};

// --- Navigations ----------------------------------------------------------------------

class NavigationEndArgs final
    : public Object<NavigationEndArgs, ICoreWebView2NavigationCompletedEventArgs2> {
 public:
  // Status and HTTP code come in as plain numbers, from a test or from the mapper, and are cast
  // without a check, so a test can send values the enumeration doesn't name.
  NavigationEndArgs(UINT64 id, bool success, int status, int http)
      : id_(id), success_(success), status_(status), http_(http) {}
  bool extra_interface(REFIID riid, void** object) {
    if (riid != __uuidof(ICoreWebView2NavigationCompletedEventArgs)) return false;
    *object = static_cast<ICoreWebView2NavigationCompletedEventArgs*>(this);
    return true;
  }
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* value) override {
    *value = success_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* value) override {
    *value = static_cast<COREWEBVIEW2_WEB_ERROR_STATUS>(status_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) override {
    *value = id_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HttpStatusCode(int* value) override {
    *value = http_;
    return S_OK;
  }

 private:
  UINT64 id_;
  bool success_;
  int status_, http_;
};

class ProcessFailedArgs final
    : public Object<ProcessFailedArgs, ICoreWebView2ProcessFailedEventArgs2> {
 public:
  // Kind and reason are kept as the numbers received and cast when asked for; which failure they
  // describe is up to whoever fires the event.
  ProcessFailedArgs(int kind, int reason) : kind_(kind), reason_(reason) {}
  bool extra_interface(REFIID riid, void** object) {
    if (riid != __uuidof(ICoreWebView2ProcessFailedEventArgs)) return false;
    *object = static_cast<ICoreWebView2ProcessFailedEventArgs*>(this);
    return true;
  }
  HRESULT STDMETHODCALLTYPE
  get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* value) override {
    *value = static_cast<COREWEBVIEW2_PROCESS_FAILED_KIND>(kind_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Reason(COREWEBVIEW2_PROCESS_FAILED_REASON* value) override {
    *value = static_cast<COREWEBVIEW2_PROCESS_FAILED_REASON>(reason_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ExitCode(int* value) override {
    *value = 1;
    return S_OK;
  }
  NOT_USED(get_ProcessDescription, LPWSTR*)
  NOT_USED(get_FrameInfosForFailedProcess, ICoreWebView2FrameInfoCollection**)

 private:
  int kind_, reason_;
};

// --- Frames ---------------------------------------------------------------------------

class Frame final : public Object<Frame, ICoreWebView2Frame2> {
 public:
  // Frames made by a test's command have a name and an empty id. Those reported by the mapper
  // carry Chromium's id as well, which is what messages to them are addressed by.
  explicit Frame(std::wstring name, std::string id = {})
      : name(std::move(name)), id(std::move(id)) {}
  bool extra_interface(REFIID riid, void** object) {
    if (riid != __uuidof(ICoreWebView2Frame)) return false;
    *object = static_cast<ICoreWebView2Frame*>(this);
    return true;
  }
  std::wstring name;
  std::string id;  // Chromium's frame id, with the mapper
  // Set just before the Destroyed event is fired, so that a handler asking IsDestroyed already
  // gets TRUE. The program may keep the object beyond that point.
  bool destroyed = false;
  Event<ICoreWebView2FrameWebMessageReceivedEventHandler> message;
  Event<ICoreWebView2FrameDestroyedEventHandler> gone;
  Event<ICoreWebView2FrameNavigationStartingEventHandler> navigation_starting;
  Event<ICoreWebView2FrameContentLoadingEventHandler> content_loading;
  Event<ICoreWebView2FrameNavigationCompletedEventHandler> navigation_completed;
  UINT64 navigation = 0;  // the id of the frame's navigation under way (or the last one)

  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* value) override { return out_string(name, value); }
  EVENT_SOURCE(Destroyed, ICoreWebView2FrameDestroyedEventHandler, gone)
  HRESULT STDMETHODCALLTYPE IsDestroyed(BOOL* value) override {
    *value = destroyed;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR value) override {
    if (!value) return E_INVALIDARG;
    // With Chromium the JSON goes on as text, addressed by the frame's id. A destroyed frame has
    // nothing left to receive it, so the call fails instead of sending to an id that is gone.
    if (chromium()) {
      if (destroyed) return E_FAIL;
      tell({{"op", "nachricht"}, {"rahmen", id}, {"json", narrow(value)}});
      return S_OK;
    }
    // In scripted mode the log is the receiver: a test reads the program's replies from there. The
    // text is parsed so that it is nested as JSON and not as an escaped string.
    log({{"ereignis", "antwort"},
         {"rahmen", platform::utf16_to_utf8(name)},
         {"json", json::parse(platform::utf16_to_utf8(value), nullptr, false)}});
    return S_OK;
  }
  EVENT_SOURCE(WebMessageReceived, ICoreWebView2FrameWebMessageReceivedEventHandler, message)
  NOT_USED(add_NameChanged, ICoreWebView2FrameNameChangedEventHandler*, EventRegistrationToken*)
  NOT_USED(remove_NameChanged, EventRegistrationToken)
  NOT_USED(AddHostObjectToScriptWithOrigins, LPCWSTR, VARIANT*, UINT32, LPCWSTR*)
  NOT_USED(RemoveHostObjectFromScript, LPCWSTR)
  EVENT_SOURCE(NavigationStarting, ICoreWebView2FrameNavigationStartingEventHandler,
               navigation_starting)
  EVENT_SOURCE(ContentLoading, ICoreWebView2FrameContentLoadingEventHandler, content_loading)
  EVENT_SOURCE(NavigationCompleted, ICoreWebView2FrameNavigationCompletedEventHandler,
               navigation_completed)
  NOT_USED(add_DOMContentLoaded, ICoreWebView2FrameDOMContentLoadedEventHandler*,
           EventRegistrationToken*)
  NOT_USED(remove_DOMContentLoaded, EventRegistrationToken)
  NOT_USED(ExecuteScript, LPCWSTR, ICoreWebView2ExecuteScriptCompletedHandler*)
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR value) override {
    if (!value) return E_INVALIDARG;
    if (!chromium()) return E_NOTIMPL;
    // The text is turned into a JSON string first, quotes and escapes included, because the mapper
    // takes messages as JSON: hello is sent as "hello". This way both kinds of message travel
    // under the same "op".
    tell({{"op", "nachricht"}, {"rahmen", id}, {"json", json(narrow(value)).dump()}});
    return S_OK;
  }
};

class FrameArgs final : public Object<FrameArgs, ICoreWebView2FrameCreatedEventArgs> {
 public:
  explicit FrameArgs(ComPtr<Frame> frame) : frame_(std::move(frame)) {}
  HRESULT STDMETHODCALLTYPE get_Frame(ICoreWebView2Frame** value) override {
    *value = ComPtr<ICoreWebView2Frame>(frame_.Get()).Detach();
    return S_OK;
  }

 private:
  ComPtr<Frame> frame_;
};

// --- The web view ---------------------------------------------------------------------

class WebView final : public Object<WebView, ICoreWebView2_4> {
 public:
  // Offers the three older levels below ICoreWebView2_4. They form one chain of inheritance, so a
  // plain cast upwards is enough.
  bool extra_interface(REFIID riid, void** object) {
    if (riid == __uuidof(ICoreWebView2))
      *object = static_cast<ICoreWebView2*>(this);
    else if (riid == __uuidof(ICoreWebView2_2))
      *object = static_cast<ICoreWebView2_2*>(this);
    else if (riid == __uuidof(ICoreWebView2_3))
      *object = static_cast<ICoreWebView2_3*>(this);
    else
      return false;
    return true;
  }
  ComPtr<Settings> settings = make<Settings>();
  // The address get_Source reports. In scripted mode Navigate and the commands set it; with
  // Chromium it follows the mapper's events.
  std::wstring source = L"about:blank";
  // Kept in the order they were added. A script's id is its position counted from 1, and in
  // scripted mode the list is written to the log with each navigation; nothing runs it here.
  std::vector<std::wstring> scripts;
  Event<ICoreWebView2WebMessageReceivedEventHandler> message;
  Event<ICoreWebView2NewWindowRequestedEventHandler> new_window;
  Event<ICoreWebView2FrameCreatedEventHandler> frame_created;
  Event<ICoreWebView2DownloadStartingEventHandler> download_starting;
  Event<ICoreWebView2NavigationStartingEventHandler> navigation_starting;
  Event<ICoreWebView2ContentLoadingEventHandler> content_loading;
  Event<ICoreWebView2NavigationCompletedEventHandler> navigation_completed;
  Event<ICoreWebView2ProcessFailedEventHandler> process_failed;
  Event<ICoreWebView2PermissionRequestedEventHandler> permission_requested;
  Event<ICoreWebView2ContainsFullScreenElementChangedEventHandler> full_screen_changed;
  BOOL full_screen = FALSE;  // an element of the page is in full screen
  // Frames made by a test, by name; a second one of the same name takes the first one's place.
  // Frames from the mapper are kept apart in the next map, by id.
  std::map<std::wstring, ComPtr<Frame>> frames;
  std::map<std::string, ComPtr<Frame>> engine_frames;  // Chromium's, by frame id
  UINT64 navigation = 0;  // the id of the navigation under way (or the last one)

  // As the engine does: the start is reported after the call has returned.
  // A navigation that goes on brings its document (ContentLoading) at once.
  void start_navigation(std::wstring uri) {
    // The number is taken now and the event fired later. If two navigations are started in a row,
    // the first task still announces 1 although navigation already stands at 2. The ComPtr keeps
    // the view alive until the task has run, even if the program lets go of it meanwhile.
    UINT64 id = ++navigation;
    ComPtr<WebView> self(this);
    later([self, uri, id] {
      if (!self->announce_navigation(uri, false, id)) self->commit();
    });
  }
  // Reports the end of whichever navigation is the latest, by the number in navigation, so that
  // number has to be right before this is called.
  void end_navigation(bool success, int status, int http) {
    auto args = make<NavigationEndArgs>(navigation, success, status, http);
    navigation_completed.fire(static_cast<ICoreWebView2*>(this),
                              static_cast<ICoreWebView2NavigationCompletedEventArgs*>(args.Get()));
  }

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** value) override {
    *value = ComPtr<ICoreWebView2Settings>(settings.Get()).Detach();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override { return out_string(source, value); }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    if (!uri) return E_INVALIDARG;
    // With Chromium, source is left alone and no event is fired here. Both follow when the mapper
    // reports what the browser really did.
    if (chromium()) {
      log({{"ereignis", "navigation"},
           {"adresse", narrow(uri)},
           {"user_agent", platform::utf16_to_utf8(settings->user_agent)}});
      tell({{"op", "navigieren"}, {"adresse", narrow(uri)}});
      return S_OK;
    }
    source = uri;
    // Together with the handler counts this shows what was in place at the moment of the call, so
    // a test can check that scripts and subscriptions came before the first navigation.
    json list = json::array();
    for (auto& script : scripts) list.push_back(platform::utf16_to_utf8(script));
    // What the first request would carry: the user agent set by now, the scripts added.
    log({{"ereignis", "navigation"},
         {"adresse", platform::utf16_to_utf8(source)},
         {"user_agent", platform::utf16_to_utf8(settings->user_agent)},
         {"skripte", list},
         {"nachrichten_an", message.size()},
         {"fenster_an", new_window.size()},
         {"rahmen_an", frame_created.size()},
         {"downloads_an", download_starting.size()},
         {"navigationen_an", navigation_completed.size()}});
    // Brings the start and, unless it is cancelled, the document. The end does not come by itself:
    // a test sends it with "navigation_ende" and chooses success or failure.
    start_navigation(source);
    return S_OK;
  }
  // The document's address is about:blank, whatever the text.
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) override {
    if (!html) return E_INVALIDARG;
    if (chromium()) {
      log({{"ereignis", "navigation_text"}, {"html", narrow(html)}});
      tell({{"op", "html"}, {"html", narrow(html)}});
      return S_OK;
    }
    source = L"about:blank";
    log({{"ereignis", "navigation_text"}, {"html", platform::utf16_to_utf8(html)}});
    start_navigation(source);
    ComPtr<WebView> self(this);
    UINT64 id = navigation;
    // Unlike Navigate, this also ends by itself, with success and HTTP status 200. The task is
    // queued behind the one from start_navigation, so the start and the document come first. If
    // another navigation has begun by then, the numbers differ and the end is left out.
    later([self, id] {
      if (self->navigation == id) self->end_navigation(true, 0, 200);
    });
    return S_OK;
  }
  // Raises no events in scripted mode; the log entry is all a test gets to see.
  HRESULT STDMETHODCALLTYPE Reload() override {
    log({{"ereignis", "neu_laden"}});
    if (chromium()) tell({{"op", "neu_laden"}});
    return S_OK;
  }
  EVENT_SOURCE(NavigationStarting, ICoreWebView2NavigationStartingEventHandler, navigation_starting)
  EVENT_SOURCE(NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler,
               navigation_completed)
  // The new document is there: ContentLoading, before any of its scripts runs.
  void commit() {
    auto args = make<ContentArgs>(next_navigation_id());
    content_loading.fire(static_cast<ICoreWebView2*>(this), args.Get());
    // Written after the handlers have run, so a test that finds this entry knows they are finished
    // with the event.
    log({{"ereignis", "inhalt_laedt"}, {"rahmen", nullptr}, {"abonniert", content_loading.size()}});
  }
  // Fires NavigationStarting for the top document; true when a handler cancelled it.
  // A navigation of the page's own gets the next number.
  bool announce_navigation(const std::wstring& address, bool user, UINT64 id = 0) {
    // An id of 0 means the caller has no number yet and the next one is taken. start_navigation
    // passes the number it has already drawn.
    auto args = make<NavigationArgs>(address, user, id ? id : ++navigation);
    navigation_starting.fire(static_cast<ICoreWebView2*>(this), args.Get());
    log({{"ereignis", "navigation_beginnt"},
         {"adresse", platform::utf16_to_utf8(address)},
         {"rahmen", nullptr},
         {"abgebrochen", args->cancel != 0},
         {"abonniert", navigation_starting.size()}});
    return args->cancel != 0;
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
    if (!script) return E_INVALIDARG;
    scripts.push_back(script);
    std::wstring id = std::to_wstring(scripts.size());
    // The caller lends the handler only for the duration of this call. The answer comes later, so
    // a reference has to be held until then.
    ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> keep(handler);
    if (chromium()) {
      // Confirmed once every target the mapper holds has it.
      ask({{"op", "skript"}, {"text", narrow(script)}}, [keep](const json& answer) {
        // The id comes from the mapper here, not from the position in the list. An answer with
        // "fehler" is passed on as a failed completion.
        std::wstring id = platform::utf8_to_utf16(answer.value("kennung", ""));
        if (keep) keep->Invoke(answer.contains("fehler") ? E_FAIL : S_OK, id.c_str());
      });
      return S_OK;
    }
    // Confirmed from the message loop and not from inside this call, so the program can't come to
    // rely on an immediate answer.
    later([keep, id] {
      if (keep) keep->Invoke(S_OK, id.c_str());
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script,
                                          ICoreWebView2ExecuteScriptCompletedHandler*) override {
    // The program calls it nowhere (its Edit entries once did, to no effect): logged, so
    // that the scripted tests see it stays so.
    log({{"ereignis", "skript_ausfuehren"},
         {"text", platform::utf16_to_utf8(script ? script : L"")}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR value) override {
    if (!value) return E_INVALIDARG;
    if (chromium()) {
      // A null "rahmen" addresses the top document; frames send their id in this place.
      tell({{"op", "nachricht"}, {"rahmen", nullptr}, {"json", narrow(value)}});
      return S_OK;
    }
    log({{"ereignis", "antwort"},
         {"rahmen", nullptr},
         {"json", json::parse(platform::utf16_to_utf8(value), nullptr, false)}});
    return S_OK;
  }
  EVENT_SOURCE(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler, message)
  EVENT_SOURCE(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler, new_window)
  EVENT_SOURCE(FrameCreated, ICoreWebView2FrameCreatedEventHandler, frame_created)
  EVENT_SOURCE(DownloadStarting, ICoreWebView2DownloadStartingEventHandler, download_starting)

  HRESULT STDMETHODCALLTYPE
  CallDevToolsProtocolMethod(LPCWSTR method, LPCWSTR parameters,
                             ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*) override {
    // Both strings are needed, as both are converted below. The parameters arrive as JSON text and
    // are parsed, so that they are nested as a value in the message and in the log.
    if (!method || !parameters) return E_INVALIDARG;
    // Straight through, as the engine takes it (the answer's handler is not declared).
    if (chromium())
      tell({{"op", "cdp"},
            {"methode", narrow(method)},
            {"parameter", json::parse(narrow(parameters), nullptr, false)}});
    log({{"ereignis", "devtools"},
         {"methode", platform::utf16_to_utf8(method)},
         {"parameter", json::parse(platform::utf16_to_utf8(parameters), nullptr, false)}});
    return S_OK;
  }
  EVENT_SOURCE(ContentLoading, ICoreWebView2ContentLoadingEventHandler, content_loading)
  NOT_USED(add_SourceChanged, ICoreWebView2SourceChangedEventHandler*, EventRegistrationToken*)
  NOT_USED(remove_SourceChanged, EventRegistrationToken)
  NOT_USED(add_HistoryChanged, ICoreWebView2HistoryChangedEventHandler*, EventRegistrationToken*)
  NOT_USED(remove_HistoryChanged, EventRegistrationToken)
  NOT_USED(add_FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler*,
           EventRegistrationToken*)
  NOT_USED(remove_FrameNavigationStarting, EventRegistrationToken)
  NOT_USED(add_FrameNavigationCompleted, ICoreWebView2NavigationCompletedEventHandler*,
           EventRegistrationToken*)
  NOT_USED(remove_FrameNavigationCompleted, EventRegistrationToken)
  NOT_USED(add_ScriptDialogOpening, ICoreWebView2ScriptDialogOpeningEventHandler*,
           EventRegistrationToken*)
  NOT_USED(remove_ScriptDialogOpening, EventRegistrationToken)
  EVENT_SOURCE(PermissionRequested, ICoreWebView2PermissionRequestedEventHandler,
               permission_requested)
  EVENT_SOURCE(ProcessFailed, ICoreWebView2ProcessFailedEventHandler, process_failed)
  NOT_USED(RemoveScriptToExecuteOnDocumentCreated, LPCWSTR)
  NOT_USED(CapturePreview, COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream*,
           ICoreWebView2CapturePreviewCompletedHandler*)
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR value) override {
    if (!value) return E_INVALIDARG;
    // Works only with Chromium, and wraps the text as a JSON string just as the frame's method
    // does.
    if (!chromium()) return E_NOTIMPL;
    tell({{"op", "nachricht"}, {"rahmen", nullptr}, {"json", json(narrow(value)).dump()}});
    return S_OK;
  }
  NOT_USED(get_BrowserProcessId, UINT32*)
  // A history in both directions, so that the host's steps through it are recorded.
  HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  // Records the request and nothing more: no navigation follows, and both history questions go on
  // being answered with TRUE.
  HRESULT STDMETHODCALLTYPE GoBack() override {
    log({{"ereignis", "zurueck"}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GoForward() override {
    log({{"ereignis", "vor"}});
    return S_OK;
  }
  NOT_USED(GetDevToolsProtocolEventReceiver, LPCWSTR, ICoreWebView2DevToolsProtocolEventReceiver**)
  NOT_USED(Stop)
  NOT_USED(add_DocumentTitleChanged, ICoreWebView2DocumentTitleChangedEventHandler*,
           EventRegistrationToken*)
  NOT_USED(remove_DocumentTitleChanged, EventRegistrationToken)
  NOT_USED(get_DocumentTitle, LPWSTR*)
  NOT_USED(AddHostObjectToScript, LPCWSTR, VARIANT*)
  NOT_USED(RemoveHostObjectFromScript, LPCWSTR)
  NOT_USED(OpenDevToolsWindow)
  EVENT_SOURCE(ContainsFullScreenElementChanged,
               ICoreWebView2ContainsFullScreenElementChangedEventHandler, full_screen_changed)
  HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* value) override {
    *value = full_screen;
    return S_OK;
  }
  NOT_USED(add_WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler*,
           EventRegistrationToken*)
  NOT_USED(remove_WebResourceRequested, EventRegistrationToken)
  NOT_USED(AddWebResourceRequestedFilter, const LPCWSTR, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT)
  NOT_USED(RemoveWebResourceRequestedFilter, const LPCWSTR, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT)
  NOT_USED(add_WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler*,
           EventRegistrationToken*)
  NOT_USED(remove_WindowCloseRequested, EventRegistrationToken)
  NOT_USED(add_WebResourceResponseReceived, ICoreWebView2WebResourceResponseReceivedEventHandler*,
           EventRegistrationToken*)
  NOT_USED(remove_WebResourceResponseReceived, EventRegistrationToken)
  NOT_USED(NavigateWithWebResourceRequest, ICoreWebView2WebResourceRequest*)
  NOT_USED(add_DOMContentLoaded, ICoreWebView2DOMContentLoadedEventHandler*,
           EventRegistrationToken*)
  NOT_USED(remove_DOMContentLoaded, EventRegistrationToken)
  NOT_USED(get_CookieManager, ICoreWebView2CookieManager**)
  NOT_USED(get_Environment, ICoreWebView2Environment**)
  NOT_USED(TrySuspend, ICoreWebView2TrySuspendCompletedHandler*)
  NOT_USED(Resume)
  NOT_USED(get_IsSuspended, BOOL*)
  NOT_USED(SetVirtualHostNameToFolderMapping, LPCWSTR, LPCWSTR,
           COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND)
  NOT_USED(ClearVirtualHostNameToFolderMapping, LPCWSTR)
};

// --- Controller and environment -------------------------------------------------------

class Controller final : public Object<Controller, ICoreWebView2Controller> {
 public:
  explicit Controller(HWND parent) : parent(parent) {}
  HWND parent;
  // Kept as given for get_Bounds; the log and the mapper are told only the width and height.
  RECT bounds{};
  BOOL visible = FALSE;
  ComPtr<WebView> view = make<WebView>();
  Event<ICoreWebView2AcceleratorKeyPressedEventHandler> keys;
  Event<ICoreWebView2ZoomFactorChangedEventHandler> zoom_changed;
  double zoom = 1.0;

  // The engine's own zoom (the user's Ctrl+wheel, a navigation ending such a zoom): the
  // host hears of it. A factor the host sets itself raises no event.
  void set_zoom(double factor) {
    // An unchanged factor raises no event. This also stops an echo: if the mapper reports back the
    // factor the program has just set through put_ZoomFactor, zoom already holds it and the
    // program is not told of its own change.
    if (factor == zoom) return;
    zoom = factor;
    // The event carries no arguments, so the handler has to ask get_ZoomFactor; zoom is therefore
    // updated before it is fired.
    zoom_changed.fire(static_cast<ICoreWebView2Controller*>(this), nullptr);
  }

  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* value) override {
    *value = visible;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL value) override {
    visible = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* value) override {
    *value = bounds;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT value) override {
    bounds = value;
    if (chromium())
      tell({{"op", "groesse"},
            {"breite", value.right - value.left},
            {"hoehe", value.bottom - value.top}});
    // Width and height are the differences of the edges: left 10 and right 810 give a width of
    // 800.
    log({{"ereignis", "bounds"},
         {"breite", value.right - value.left},
         {"hoehe", value.bottom - value.top}});
    return S_OK;
  }
  EVENT_SOURCE(AcceleratorKeyPressed, ICoreWebView2AcceleratorKeyPressedEventHandler, keys)
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* value) override {
    *value = parent;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
    log({{"ereignis", "fokus"}, {"grund", static_cast<int>(reason)}});
    if (chromium()) tell({{"op", "fokus"}});
    return S_OK;
  }
  // Defined further down, because it has to clear current, which can only be declared once this
  // class is complete.
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** value) override {
    *value = ComPtr<ICoreWebView2>(static_cast<ICoreWebView2*>(view.Get())).Detach();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* value) override {
    *value = zoom;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double value) override {
    log({{"ereignis", "zoom_gesetzt"}, {"wert", value}});
    zoom = value;
    if (chromium()) tell({{"op", "zoom"}, {"wert", value}});
    return S_OK;
  }
  EVENT_SOURCE(ZoomFactorChanged, ICoreWebView2ZoomFactorChangedEventHandler, zoom_changed)
  NOT_USED(SetBoundsAndZoomFactor, RECT, double)
  NOT_USED(add_MoveFocusRequested, ICoreWebView2MoveFocusRequestedEventHandler*,
           EventRegistrationToken*)
  NOT_USED(remove_MoveFocusRequested, EventRegistrationToken)
  NOT_USED(add_GotFocus, ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*)
  NOT_USED(remove_GotFocus, EventRegistrationToken)
  NOT_USED(add_LostFocus, ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*)
  NOT_USED(remove_LostFocus, EventRegistrationToken)
  NOT_USED(put_ParentWindow, HWND)
};

// The one controller the tests talk to, and the downloads it started; the window that
// waits for its controller meanwhile.
ComPtr<Controller> current;
// Set from the request for a controller until it is delivered. In between, root() finds the window
// through it, so commands about the window work before there is a view. If the creation fails it
// stays set, and they go on working.
HWND waiting_parent = nullptr;
// A browser process that went with "neu_scheitert": the next environment cannot be made.
bool environment_fails = false;
// By the number in "nr". A missing number counts as 0, and a new download under a number in use
// replaces the older entry.
std::map<int, ComPtr<Download>> downloads;

HRESULT STDMETHODCALLTYPE Controller::Close() {
  log({{"ereignis", "geschlossen"}});
  if (chromium()) tell({{"op", "schliessen"}});
  if (current.Get() == this) current.Reset();
  return S_OK;
}

class Environment final : public Object<Environment, ICoreWebView2Environment> {
 public:
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    // The parent is needed to find the main window and the handler is the only way to give the
    // answer, so neither may be missing.
    if (!parent || !handler) return E_INVALIDARG;
    ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> keep(handler);
    waiting_parent = parent;
    // Shared by the plain, the delayed and the Chromium path. current is set before the handler is
    // called, so whatever the handler triggers already finds the controller. The handler has to
    // add its own reference to keep it, as COM arguments are only lent.
    auto answer = [keep, parent] {
      waiting_parent = nullptr;
      current = make<Controller>(parent);
      keep->Invoke(S_OK, current.Get());
    };
    // "spaet-fehlt", "spaet-fehler": the engine is found, and fails only when it would give
    // the controller, while the window is already shown.
    std::wstring mode = environment(L"APPHUELLE_STANDIN_MODUS");
    // Tested before the Chromium branch, so these modes win even if a port is set. The first
    // reports "file not found", the second a general failure. The call itself returns success and
    // the error reaches the handler about 300 ms later.
    if (mode == L"spaet-fehlt" || mode == L"spaet-fehler") {
      HRESULT failure = mode == L"spaet-fehlt" ? HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) : E_FAIL;
      later([keep, failure] { keep->Invoke(failure, nullptr); }, 300);
      return S_OK;
    }
    if (chromium()) {
      // The view is there once the mapper has Chromium's page under its control.
      if (!standin::channel::open(chromium_port(), loop_window(), kArrived)) {
        // A failed connection is reported the way a failed start is, through the handler and from
        // the message loop, while the call returns success.
        later([keep] { keep->Invoke(HRESULT_FROM_WIN32(ERROR_CONNECTION_REFUSED), nullptr); });
        return S_OK;
      }
      // The controller is made when the mapper's reply arrives, which may take as long as Chromium
      // needs to start. The contents of the reply are not looked at.
      ask({{"op", "start"}}, [answer](const json&) { answer(); });
      return S_OK;
    }
    // Applies to the scripted mode alone, since the Chromium branch has returned by now. A text
    // that does not start with a number is read as 0 milliseconds.
    std::wstring delay = environment(L"APPHUELLE_STANDIN_VERZOEGERUNG");
    if (delay.empty())
      later(answer);
    else
      later(answer, static_cast<UINT>(std::wcstoul(delay.c_str(), nullptr, 10)));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* value) override {
    return out_string(L"131.0.0.0", value);
  }
  NOT_USED(CreateWebResourceResponse, IStream*, int, LPCWSTR, LPCWSTR,
           ICoreWebView2WebResourceResponse**)
  NOT_USED(add_NewBrowserVersionAvailable, ICoreWebView2NewBrowserVersionAvailableEventHandler*,
           EventRegistrationToken*)
  NOT_USED(remove_NewBrowserVersionAvailable, EventRegistrationToken)
};

// --- What a test asks for -------------------------------------------------------------

void commit_frame(Frame& frame) {
  // The frame's counterpart of the view's commit: it fires ContentLoading on the frame and logs it
  // with the frame's name where the top document has null.
  auto args = make<ContentArgs>(next_navigation_id());
  frame.content_loading.fire(static_cast<ICoreWebView2Frame*>(&frame), args.Get());
  log({{"ereignis", "inhalt_laedt"},
       {"rahmen", platform::utf16_to_utf8(frame.name)},
       {"abonniert", frame.content_loading.size()}});
}

// The program's main window: the top of the parent chain above the window the view was made in, or
// above the one still waiting for its controller. Null when there is neither, so callers that post
// to it check first.
HWND root() {
  HWND parent = current ? current->parent : waiting_parent;
  return parent ? GetAncestor(parent, GA_ROOT) : nullptr;
}

// Describes a menu as nested JSON and calls itself for submenus. For a window without a menu the
// count is -1, so the loop does not run and the list comes out empty.
json menu_entries(HMENU menu) {
  json entries = json::array();
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    wchar_t text[512] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    // Windows fills in only the fields named in this mask. The text goes into the buffer above,
    // which starts as zeros, so a separator is logged with an empty text; longer texts are cut off
    // at the buffer's limit.
    info.fMask = MIIM_STRING | MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
    info.dwTypeData = text;
    info.cch = 511;
    // TRUE means that the number is a position. By id, separators and submenus could not be told
    // apart reliably.
    GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    json entry = {{"text", platform::utf16_to_utf8(text)},
                  {"id", info.wID},
                  {"trenner", (info.fType & MFT_SEPARATOR) != 0},
                  {"aktiv", (info.fState & MFS_DISABLED) == 0}};
    // Present only on entries that open a submenu, so a test can tell these by the key alone.
    if (info.hSubMenu) entry["eintraege"] = menu_entries(info.hSubMenu);
    entries.push_back(entry);
  }
  return entries;
}

// Runs one command, chosen by "art". The branches up to the test of current deal with windows and
// work without a view; those after it use the view freely because that test has caught its
// absence. Most commands log what happened when they are done, which is what a test waits for.
void run_command(const json& command) {
  std::string kind = command.value("art", "");
  if (kind == "menue") {
    HWND window = root();
    log({{"ereignis", "menue"},
         {"eintraege", window ? menu_entries(GetMenu(window)) : json::array()}});
  } else if (kind == "befehl_waehlen") {
    // As a click on a menu entry does it.
    if (HWND window = root()) PostMessageW(window, WM_COMMAND, command.value("id", 0), 0);
  } else if (kind == "groesse") {
    HWND window = root();
    RECT client{}, outer{};
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    // Starts as zeros and is filled in by the window's own procedure, so the log shows the minimum
    // size the program itself asks for.
    MINMAXINFO limits{};
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 255);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    // Rectangles with four numbers are position and size, not edges: a window from 100, 50 to 900,
    // 650 is logged as 100, 50, 800, 600. "innen" is the client area and "aussen" includes the
    // frame.
    log({{"ereignis", "groesse"},
         {"dpi", GetDpiForWindow(window)},
         {"rechteck", {outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top}},
         {"maximiert", IsZoomed(window) != 0},
         {"zoom", current ? current->zoom : 1.0},
         {"arbeitsflaeche", {work.left, work.top, work.right - work.left, work.bottom - work.top}},
         {"innen", {client.right - client.left, client.bottom - client.top}},
         {"aussen", {outer.right - outer.left, outer.bottom - outer.top}},
         {"minimum", {limits.ptMinTrackSize.x, limits.ptMinTrackSize.y}},
         {"titel", platform::utf16_to_utf8(title)},
         {"sichtbar", IsWindowVisible(window) != 0},
         {"symbol", GetClassLongPtrW(window, GCLP_HICON) != 0}});
  } else if (kind == "dpi_wechsel") {
    // What the system sends when the window moves to a monitor of another DPI.
    HWND window = root();
    UINT dpi = command.value("dpi", 96);
    // The command gives position and size, while the message wants edges: "links" 100 and "breite"
    // 800 make a right edge of 900.
    RECT suggested{command.value("links", 0), command.value("oben", 0),
                   command.value("links", 0) + command.value("breite", 0),
                   command.value("oben", 0) + command.value("hoehe", 0)};
    // Both halves of the first parameter carry the DPI, one for each axis. The message is sent,
    // not posted, so the window has dealt with it when its rectangle is read below.
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    RECT outer{};
    GetWindowRect(window, &outer);
    log({{"ereignis", "dpi_wechsel"},
         {"aussen", {outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top}}});
  } else if (kind == "fenster_setzen") {
    // What the user's drag of the frame, or its maximize button, does.
    HWND window = root();
    if (command.contains("rechteck")) {
      auto r = command["rechteck"];
      // The four numbers are x, y, width and height. The flags leave the stacking order and the
      // active window as they are, so that moving it does not also bring it to the front.
      SetWindowPos(window, nullptr, r[0], r[1], r[2], r[3], SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Comes after the rectangle, so a command with both first gives a normal window its size and
    // then maximizes it; restoring it later returns to that size.
    if (command.contains("maximiert"))
      ShowWindow(window, command["maximiert"].get<bool>() ? SW_MAXIMIZE : SW_RESTORE);
    log({{"ereignis", "fenster_gesetzt"}});
  } else if (kind == "zoom") {
    // The user's Ctrl+wheel, which the engine handles by itself.
    if (current) current->set_zoom(command.value("wert", 1.0));
    log({{"ereignis", "gezoomt"}});
  } else if (kind == "schliessen") {
    // Posted, so this command is over before the window starts to close. The program may ask
    // something in a dialog then, and sending would hold up the poll until that was answered.
    if (HWND window = root()) PostMessageW(window, WM_CLOSE, 0, 0);
  } else if (kind == "meldung") {
    // A message box of the program's: its title and text; "schliessen" presses its button.
    HWND box = FindWindowW(L"#32770", nullptr);
    // Zeroed, so that without a box the entry has empty texts beside "offen": false.
    wchar_t title[256] = {}, text[2048] = {};
    if (box) {
      GetWindowTextW(box, title, 255);
      GetDlgItemTextW(box, 0xFFFF, text, 2047);
      // The texts have been read by now, and the button press is only posted, so the entry below
      // describes the box as it was before it closes.
      if (command.value("schliessen", false)) PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    log({{"ereignis", "meldung"},
         {"offen", box != nullptr},
         {"titel", platform::utf16_to_utf8(title)},
         {"text", platform::utf16_to_utf8(text)}});
  } else if (kind == "dialoge_schliessen") {
    // Every shown window of the program's with this title gets WM_CLOSE, as its frame's
    // close button sends (a dialog takes it as a cancel).
    std::wstring title = platform::utf8_to_utf16(command.value("titel", ""));
    int count = 0;
    // Each search continues after the window found last, which therefore has to exist still. That
    // is why WM_CLOSE is posted: sending it could destroy the window in the middle of the walk.
    for (HWND w = FindWindowExW(nullptr, nullptr, nullptr, title.c_str()); w;
         w = FindWindowExW(nullptr, w, nullptr, title.c_str())) {
      // Windows with this title that are not shown are passed over and not counted.
      if (!IsWindowVisible(w)) continue;
      PostMessageW(w, WM_CLOSE, 0, 0);
      ++count;
    }
    log({{"ereignis", "dialoge_schliessen"}, {"anzahl", count}});
  } else if (kind == "dialog_besitzer") {
    // A window of the program's by its title: whether the main window owns it (through
    // any chain of owners) and whether the main window still takes input.
    HWND dialog = FindWindowW(nullptr, platform::utf8_to_utf16(command.value("titel", "")).c_str());
    HWND window = root();
    // GA_ROOTOWNER follows parents and owners to the end, so a dialog opened from another dialog
    // still leads to the main window. The null checks come first, so a missing dialog or window
    // gives false.
    log({{"ereignis", "dialog_besitzer"},
         {"offen", dialog && IsWindowVisible(dialog)},
         {"vom_fenster", dialog && window && GetAncestor(dialog, GA_ROOTOWNER) == window},
         {"fenster_bedienbar", window && IsWindowEnabled(window) != 0}});
  } else if (kind == "vordergrund") {
    // The foreground window as Wine has it, by its X window, and its owner: Wine takes it
    // over from the X focus in its own time, and keys reach the old one until then; a
    // disabled window given the focus passes it on to the box it waits for.
    auto x_window = [](HWND window) {
      return window ? reinterpret_cast<std::uintptr_t>(GetPropW(window, L"__wine_x11_whole_window"))
                    : 0;
    };
    HWND foreground = GetForegroundWindow();
    // For a window without an owner this is the window itself, in which case both handles in the
    // log are the same.
    HWND owner = foreground ? GetAncestor(foreground, GA_ROOTOWNER) : nullptr;
    log({{"ereignis", "vordergrund"},
         {"x_fenster", x_window(foreground)},
         {"besitzer_x_fenster", x_window(owner)},
         {"besitzer_bedienbar", owner && IsWindowEnabled(owner) != 0}});
  } else if (kind == "menue_offen") {
    // A menu of the menu bar open on screen: the system's popup menu window.
    HWND popup = FindWindowW(L"#32768", nullptr);
    bool open = popup && IsWindowVisible(popup);
    // The command is run from a timer message that the open menu's own loop hands out, so it is on
    // the menu's thread, and EndMenu works on the calling thread. The entry below still says
    // "offen": true, as the state was read before closing.
    if (open && command.value("schliessen", false)) EndMenu();
    log({{"ereignis", "menue_offen"}, {"offen", open}});
  } else if (!current) {
    // Includes the whole command, so a test can see which one came too early or after the view had
    // closed.
    log({{"ereignis", "fehler"}, {"text", "keine Ansicht"}, {"befehl", command}});
  } else if (kind == "nachricht") {
    // "oben": where the top document is as the message is raised (its Source).
    WebView& view = *current->view.Get();
    // Set before the event is fired: a handler may compare the view's address with the sender's
    // address in the arguments, and a test can make the two differ.
    if (command.contains("oben")) view.source = platform::utf8_to_utf16(command.value("oben", ""));
    auto args = make<MessageArgs>(platform::utf8_to_utf16(command.value("quelle", "")),
                                  platform::utf8_to_utf16(command.value("json", "")));
    if (command.contains("rahmen") && command["rahmen"].is_string()) {
      // Frames are found by name. For an unknown name nothing is fired and nothing logged.
      auto found = view.frames.find(platform::utf8_to_utf16(command["rahmen"].get<std::string>()));
      if (found != view.frames.end())
        found->second->message.fire(static_cast<ICoreWebView2Frame*>(found->second.Get()),
                                    args.Get());
    } else {
      view.message.fire(static_cast<ICoreWebView2*>(&view), args.Get());
    }
  } else if (kind == "rahmen") {
    WebView& view = *current->view.Get();
    auto frame = make<Frame>(platform::utf8_to_utf16(command.value("name", "")));
    // Filed before the event, so the frame can already be found while the handlers run. The log
    // then counts the subscriptions to its messages, which shows whether the program attached
    // itself when it was told of the frame.
    view.frames[frame->name] = frame;
    auto args = make<FrameArgs>(frame);
    view.frame_created.fire(static_cast<ICoreWebView2*>(&view), args.Get());
    log({{"ereignis", "rahmen"},
         {"name", command.value("name", "")},
         {"abonniert", frame->message.size()}});
  } else if (kind == "rahmen_weg") {
    WebView& view = *current->view.Get();
    auto found = view.frames.find(platform::utf8_to_utf16(command.value("name", "")));
    if (found == view.frames.end()) return;
    // Takes a reference before the map's own is dropped. Otherwise the frame could be destroyed by
    // the erase and the event would be fired on freed memory.
    ComPtr<Frame> frame = found->second;
    view.frames.erase(found);
    frame->destroyed = true;
    frame->gone.fire(static_cast<ICoreWebView2Frame*>(frame.Get()),
                     static_cast<IUnknown*>(nullptr));
    log({{"ereignis", "rahmen_weg"},
         {"name", command.value("name", "")},
         {"abonniert", frame->message.size()}});
  } else if (kind == "navigation_beginnt") {
    // The engine is about to take the top document (or a frame's) to an address: by a
    // link, a script, or on its own, as for a file dropped onto the view. Handlers may
    // cancel; otherwise the stand-in takes the address at once as the document's.
    // With "festschreiben": false the new document does not arrive (yet): the old one
    // stays until "inhalt_laedt", or for good, as when the answer is a download.
    WebView& view = *current->view.Get();
    std::wstring address = platform::utf8_to_utf16(command.value("adresse", ""));
    // By default the navigation is the page's own doing, not the user's, and the new document
    // arrives at once.
    bool user = command.value("nutzer", false), commit = command.value("festschreiben", true);
    if (command.contains("rahmen") && command["rahmen"].is_string()) {
      auto found = view.frames.find(platform::utf8_to_utf16(command["rahmen"].get<std::string>()));
      if (found == view.frames.end()) return;
      Frame& frame = *found->second.Get();
      // Remembered in the frame, so that a later "navigation_ende" for it carries the same number
      // as this start.
      frame.navigation = next_navigation_id();
      auto args = make<NavigationArgs>(address, user, frame.navigation);
      frame.navigation_starting.fire(static_cast<ICoreWebView2Frame*>(&frame), args.Get());
      log({{"ereignis", "navigation_beginnt"},
           {"adresse", command.value("adresse", "")},
           {"rahmen", command["rahmen"]},
           {"abgebrochen", args->cancel != 0},
           {"abonniert", frame.navigation_starting.size()}});
      if (!args->cancel && commit) commit_frame(frame);
    } else if (!view.announce_navigation(address, user) && commit) {
      // The address changes before ContentLoading is fired, so a handler that asks the view for
      // its source gets the new document's. After a cancel, or with "festschreiben" false, the old
      // address stays.
      view.source = address;
      view.commit();
    }
  } else if (kind == "inhalt_laedt") {
    WebView& view = *current->view.Get();
    if (command.contains("rahmen") && command["rahmen"].is_string()) {
      auto found = view.frames.find(platform::utf8_to_utf16(command["rahmen"].get<std::string>()));
      if (found != view.frames.end()) commit_frame(*found->second.Get());
    } else {
      // Optional: without an address the document arrives under the one the view already has.
      if (command.contains("adresse"))
        view.source = platform::utf8_to_utf16(command.value("adresse", ""));
      view.commit();
    }
  } else if (kind == "neues_fenster") {
    WebView& view = *current->view.Get();
    auto args = make<NewWindowArgs>(platform::utf8_to_utf16(command.value("adresse", "")),
                                    command.value("nutzer", true));
    // The handlers run inside this call, so the next lines can read what they decided.
    view.new_window.fire(static_cast<ICoreWebView2*>(&view), args.Get());
    log({{"ereignis", "neues_fenster"},
         {"handled", args->handled != 0},
         {"neues_fenster", args->new_window != nullptr}});
  } else if (kind == "berechtigung") {
    // Content at an address asks for a permission: the engine asks the host, and without an
    // answer would show its own prompt and keep the user's answer in the profile.
    WebView& view = *current->view.Get();
    auto args =
        make<PermissionArgs>(platform::utf8_to_utf16(command.value("adresse", "")),
                             static_cast<COREWEBVIEW2_PERMISSION_KIND>(command.value("typ", 0)),
                             command.value("nutzer", true));
    view.permission_requested.fire(
        static_cast<ICoreWebView2*>(&view),
        static_cast<ICoreWebView2PermissionRequestedEventArgs*>(args.Get()));
    // Without a handler the entry shows the default state and "im_profil": true, which a test can
    // tell from a decision made by the program.
    log({{"ereignis", "berechtigung"},
         {"zustand", static_cast<int>(args->state)},
         {"im_profil", args->saves_in_profile != 0},
         {"abonniert", view.permission_requested.size()}});
  } else if (kind == "vollbild") {
    // An element of the page enters or leaves full screen; the window is the host's.
    WebView& view = *current->view.Get();
    // Set before the event, because the handlers get no arguments and have to ask the view for the
    // new state.
    view.full_screen = command.value("an", true);
    view.full_screen_changed.fire(static_cast<ICoreWebView2*>(&view),
                                  static_cast<IUnknown*>(nullptr));
    // Measured after the handlers have returned, so the entry shows what the program made of its
    // window. If "aussen" equals "monitor", it fills the whole screen including the taskbar's
    // area, as rcMonitor is used and not the work area.
    HWND window = root();
    RECT outer{};
    GetWindowRect(window, &outer);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(MONITORINFO);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& m = monitor.rcMonitor;
    log({{"ereignis", "vollbild"},
         {"aussen", {outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top}},
         {"monitor", {m.left, m.top, m.right - m.left, m.bottom - m.top}},
         {"menue", GetMenu(window) != nullptr},
         {"rahmen", (GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION) != 0}});
  } else if (kind == "download") {
    WebView& view = *current->view.Get();
    auto download = make<Download>(platform::utf8_to_utf16(command.value("adresse", "")));
    download->total = command.value("gesamt", -1);
    auto args = make<DownloadArgs>(download, platform::utf8_to_utf16(command.value("pfad", "")));
    view.download_starting.fire(static_cast<ICoreWebView2*>(&view), args.Get());
    // Copied only now, because a handler may have chosen another file than the one suggested in
    // "pfad".
    download->path = args->path;
    // The engine writes the file where it was told to.
    if (!args->cancel) {
      // Replaces a file that is already there. If it can't be created, the download goes on
      // without one, and only its missing file shows it.
      HANDLE file = CreateFileW(args->path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
      std::string content = command.value("inhalt", "inhalt");
      DWORD written = 0;
      if (file != INVALID_HANDLE_VALUE) {
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        CloseHandle(file);
      }
    }
    // Filed even after a cancel; whether the program cancelled is in the log, and a test decides
    // which commands it sends for this number next.
    downloads[command.value("nr", 0)] = download;
    log({{"ereignis", "download"},
         {"nr", command.value("nr", 0)},
         {"pfad", platform::utf16_to_utf8(args->path)},
         {"handled", args->handled != 0},
         {"abgebrochen", args->cancel != 0},
         {"abonniert", download->state_changed.size()}});
  } else if (kind == "download_bytes") {
    // The engine's count of a running download's bytes moves on.
    auto found = downloads.find(command.value("nr", 0));
    // A number that no download has is ignored without an entry in the log.
    if (found == downloads.end()) return;
    ComPtr<Download> download = found->second;
    download->received = command.value("empfangen", 0);
    // Changed only when the command names it, so a total given at the start, or the -1 for
    // "unknown", survives a mere progress step.
    if (command.contains("gesamt")) download->total = command.value("gesamt", -1);
    // The event carries no arguments; the handlers read the new count from the operation, which is
    // why it was set first.
    download->bytes_changed.fire(static_cast<ICoreWebView2DownloadOperation*>(download.Get()),
                                 static_cast<IUnknown*>(nullptr));
    log({{"ereignis", "download_bytes"},
         {"nr", command.value("nr", 0)},
         {"abonniert", download->bytes_changed.size()}});
  } else if (kind == "download_ende") {
    auto found = downloads.find(command.value("nr", 0));
    if (found == downloads.end()) return;
    ComPtr<Download> download = found->second;
    // Set before the event, since handlers learn from get_State how the download ended. The entry
    // stays in the map, unlike one reported by Chromium. Both subscription counts are logged, so a
    // test can see whether the program has detached itself.
    download->state = command.value("erfolg", true) ? COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED
                                                    : COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED;
    download->state_changed.fire(static_cast<ICoreWebView2DownloadOperation*>(download.Get()),
                                 static_cast<IUnknown*>(nullptr));
    log({{"ereignis", "download_ende"},
         {"nr", command.value("nr", 0)},
         {"abonniert", download->state_changed.size()},
         {"bytes_abonniert", download->bytes_changed.size()}});
  } else if (kind == "seite_navigiert") {
    // The page goes elsewhere by itself (a link, a script): a navigation the host did not ask for.
    current->view->source = platform::utf8_to_utf16(command.value("adresse", ""));
    // The start is only queued here, so the entry "seite_navigiert" comes before
    // "navigation_beginnt" in the log.
    current->view->start_navigation(current->view->source);
    log({{"ereignis", "seite_navigiert"}});
  } else if (kind == "prozess_weg") {
    // One of the engine's processes failed: its kind and reason as the engine names them.
    // The browser process takes the controller with it; with "neu_scheitert" the engine
    // cannot be started again.
    ComPtr<WebView> view = current->view;
    int art = command.value("prozess", 1);
    // Touched only when the browser process fails (kind 0). A later failure of that kind without
    // "neu_scheitert" clears the flag again, and environments can be made once more.
    if (art == 0) environment_fails = command.value("neu_scheitert", false);
    auto args = make<ProcessFailedArgs>(art, command.value("grund", 3));
    // A handler may close the controller in response, which clears current. The reference taken
    // above keeps the view alive for the rest of this branch.
    view->process_failed.fire(static_cast<ICoreWebView2*>(view.Get()),
                              static_cast<ICoreWebView2ProcessFailedEventArgs*>(args.Get()));
    log({{"ereignis", "prozess_weg"}, {"art", art}, {"abonniert", view->process_failed.size()}});
  } else if (kind == "navigation_ende") {
    // The engine's end of the navigation under way (the top's or a frame's): success, or
    // a failure with its status.
    bool success = command.value("erfolg", true);
    int status = command.value("status", 0), http = command.value("http", 0);
    if (command.contains("rahmen") && command["rahmen"].is_string()) {
      auto found =
          current->view->frames.find(platform::utf8_to_utf16(command["rahmen"].get<std::string>()));
      if (found == current->view->frames.end()) return;
      Frame& frame = *found->second.Get();
      // Uses the number stored at the frame's start, so the program can match the end with its
      // beginning.
      auto args = make<NavigationEndArgs>(frame.navigation, success, status, http);
      frame.navigation_completed.fire(
          static_cast<ICoreWebView2Frame*>(&frame),
          static_cast<ICoreWebView2NavigationCompletedEventArgs*>(args.Get()));
      log({{"ereignis", "navigation_ende"},
           {"nr", frame.navigation},
           {"rahmen", command["rahmen"]}});
      return;
    }
    current->view->end_navigation(success, status, http);
    log({{"ereignis", "navigation_ende"}, {"nr", current->view->navigation}});
  } else if (kind == "taste") {
    // A key while the engine's content has the focus: the engine asks the host first.
    auto args = make<KeyArgs>(command.value("taste", 0), command.value("alt", false));
    bool control = command.value("strg", false);
    // Handlers can learn about Ctrl only from the thread's keyboard state, as the arguments have
    // no field for it. The state is changed for the duration of the event: 0x80 is the bit that
    // means "held down". The old value goes back afterwards, or Ctrl would seem stuck to the
    // program.
    BYTE state[256] = {};
    GetKeyboardState(state);
    BYTE before = state[VK_CONTROL];
    if (control) state[VK_CONTROL] = 0x80;
    SetKeyboardState(state);
    current->keys.fire(static_cast<ICoreWebView2Controller*>(current.Get()), args.Get());
    state[VK_CONTROL] = before;
    SetKeyboardState(state);
    log({{"ereignis", "taste"}, {"handled", args->handled != 0}});
  }
}

// What Chromium did, as the mapper reports it: the engine's events, fired on the objects the
// program holds. An event whose handler decides (a cancel, a new window, a download's file)
// is answered with the handlers' verdict under the event's number, and Chromium holds
// the navigation, window or download until then.
void on_engine(const json& event) {
  std::string kind = event.value("ereignis", "");
  // Finishes a verdict with its "op" and the number of the event it belongs to. An empty verdict
  // is valid: assigning the first key turns the null value into an object, and the mapper gets a
  // reply without a decision in it.
  auto answer = [&](json verdict) {
    verdict["op"] = "urteil";
    verdict["frage"] = event.value("frage", 0);
    tell(verdict);
  };
  // Dealt with before the test for a controller, because the reply to "start" is what creates the
  // controller; behind that test it would be thrown away.
  if (kind == "antwort") {
    auto found = awaiting.find(event.value("frage", std::int64_t{0}));
    if (found == awaiting.end()) return;
    // Taken out of the map before it runs, as the callback may call into the program and from
    // there lead to another ask(), which changes the map.
    auto done = std::move(found->second);
    awaiting.erase(found);
    done(event);
    return;
  }
  if (!current) {
    // Happens after the view was closed or before it is made. An event with a number is answered
    // all the same, since Chromium would otherwise go on holding whatever waits for it.
    if (event.contains("frage")) answer({});
    return;
  }
  WebView& view = *current->view.Get();
  Frame* frame = nullptr;
  if (event.contains("rahmen") && event["rahmen"].is_string()) {
    auto found = view.engine_frames.find(event["rahmen"].get<std::string>());
    if (found == view.engine_frames.end()) {
      // The same for a frame that is not known, or no longer: a waiting event is released with an
      // empty verdict and not fired on the top document instead.
      if (event.contains("frage")) answer({});
      return;
    }
    // Borrowed from the map and valid only as long as the entry is there; the branch that removes
    // a frame takes a reference first.
    frame = found->second.Get();
  }
  auto address = platform::utf8_to_utf16(event.value("adresse", ""));
  if (kind == "navigation_beginnt") {
    // The number comes from the mapper, not from the counters used in scripted mode, so start,
    // content and end of one navigation can be matched by it.
    auto args = make<NavigationArgs>(address, event.value("nutzer", false),
                                     event.value("navigation", UINT64{0}),
                                     event.value("umgeleitet", false));
    if (frame)
      frame->navigation_starting.fire(static_cast<ICoreWebView2Frame*>(frame), args.Get());
    else
      view.navigation_starting.fire(static_cast<ICoreWebView2*>(&view), args.Get());
    log({{"ereignis", "navigation_beginnt"},
         {"adresse", event.value("adresse", "")},
         {"rahmen", frame ? json(frame->id) : json(nullptr)},
         {"abgebrochen", args->cancel != 0}});
    answer({{"abbrechen", args->cancel != 0}});
  } else if (kind == "inhalt_laedt") {
    auto args =
        make<ContentArgs>(event.value("navigation", UINT64{0}), event.value("fehlerseite", false));
    if (frame) {
      frame->content_loading.fire(static_cast<ICoreWebView2Frame*>(frame), args.Get());
    } else {
      // Set before the event, so that a handler asking for the view's address gets that of the
      // arriving document. A frame's document leaves it unchanged.
      view.source = address;
      view.content_loading.fire(static_cast<ICoreWebView2*>(&view), args.Get());
    }
  } else if (kind == "quelle") {
    // Updates the address without firing an event. Address changes of frames are not kept.
    if (!frame) view.source = address;
  } else if (kind == "navigation_ende" && frame) {
    auto args =
        make<NavigationEndArgs>(event.value("navigation", UINT64{0}), event.value("erfolg", false),
                                event.value("status", 0), event.value("http", 0));
    frame->navigation_completed.fire(
        static_cast<ICoreWebView2Frame*>(frame),
        static_cast<ICoreWebView2NavigationCompletedEventArgs*>(args.Get()));
    log({{"ereignis", "navigation_ende"},
         {"adresse", event.value("adresse", "")},
         {"rahmen", frame->id}});
  } else if (kind == "navigation_ende") {
    // end_navigation takes its number from this field, so the mapper's number is stored first.
    view.navigation = event.value("navigation", UINT64{0});
    view.end_navigation(event.value("erfolg", false), event.value("status", 0),
                        event.value("http", 0));
    log({{"ereignis", "navigation_ende"},
         {"adresse", event.value("adresse", "")},
         {"erfolg", event.value("erfolg", false)},
         {"status", event.value("status", 0)}});
  } else if (kind == "rahmen") {
    auto created =
        make<Frame>(platform::utf8_to_utf16(event.value("name", "")), event.value("kennung", ""));
    // By Chromium's id, since names can be empty or occur twice. Filed before the event, so that
    // the frame is known while its handlers run.
    view.engine_frames[created->id] = created;
    auto args = make<FrameArgs>(created);
    view.frame_created.fire(static_cast<ICoreWebView2*>(&view), args.Get());
  } else if (kind == "rahmen_weg" && frame) {
    // Holds the frame past the erase below, which drops the map's reference; the raw pointer alone
    // could be left dangling before Destroyed is fired.
    ComPtr<Frame> gone(frame);
    view.engine_frames.erase(gone->id);
    gone->destroyed = true;
    gone->gone.fire(static_cast<ICoreWebView2Frame*>(gone.Get()), static_cast<IUnknown*>(nullptr));
  } else if (kind == "nachricht") {
    // The program can turn web messages off in the settings. A message that arrives anyway is
    // dropped here, for frames as well as for the top document.
    if (!view.settings->web_message) return;
    auto args = make<MessageArgs>(address, platform::utf8_to_utf16(event.value("json", "")));
    if (frame)
      frame->message.fire(static_cast<ICoreWebView2Frame*>(frame), args.Get());
    else
      view.message.fire(static_cast<ICoreWebView2*>(&view), args.Get());
  } else if (kind == "neues_fenster") {
    auto args = make<NewWindowArgs>(address, event.value("nutzer", false));
    view.new_window.fire(static_cast<ICoreWebView2*>(&view), args.Get());
    log({{"ereignis", "neues_fenster"},
         {"adresse", event.value("adresse", "")},
         {"handled", args->handled != 0}});
    // Only whether there is a new window is passed on; the object itself exists on this side
    // alone.
    answer({{"handled", args->handled != 0}, {"neues_fenster", args->new_window != nullptr}});
  } else if (kind == "download") {
    auto download = make<Download>(address);
    download->total = event.value("gesamt", INT64{-1});
    auto args = make<DownloadArgs>(download, platform::utf8_to_utf16(event.value("pfad", "")));
    view.download_starting.fire(static_cast<ICoreWebView2*>(&view), args.Get());
    // Nothing is written to disk here, unlike in scripted mode: the path chosen by the handlers
    // goes back in the verdict, along with the cancel.
    download->path = args->path;
    downloads[event.value("nr", 0)] = download;
    log({{"ereignis", "download"},
         {"nr", event.value("nr", 0)},
         {"pfad", platform::utf16_to_utf8(args->path)},
         {"abgebrochen", args->cancel != 0}});
    answer({{"abbrechen", args->cancel != 0}, {"pfad", platform::utf16_to_utf8(args->path)}});
  } else if (kind == "download_bytes" || kind == "download_ende") {
    auto found = downloads.find(event.value("nr", 0));
    if (found == downloads.end()) return;
    ComPtr<Download> download = found->second;
    // A value the mapper leaves out keeps what it was, so progress reports need to carry only what
    // has changed. Both figures are updated before either event is fired.
    download->received = event.value("empfangen", download->received);
    download->total = event.value("gesamt", download->total);
    if (kind == "download_bytes") {
      download->bytes_changed.fire(static_cast<ICoreWebView2DownloadOperation*>(download.Get()),
                                   static_cast<IUnknown*>(nullptr));
      return;
    }
    // An ended download gets no more events, so its number is freed. The reference taken above
    // keeps the object alive while the handlers are told.
    downloads.erase(found);
    download->state = event.value("erfolg", false) ? COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED
                                                   : COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED;
    download->state_changed.fire(static_cast<ICoreWebView2DownloadOperation*>(download.Get()),
                                 static_cast<IUnknown*>(nullptr));
    log({{"ereignis", "download_ende"}, {"nr", event.value("nr", 0)}});
  } else if (kind == "taste") {
    // A key in the page: the engine asks the host first, and the page gets it only if no
    // handler took it.
    auto args = make<KeyArgs>(event.value("taste", 0u), event.value("alt", false));
    BYTE state[256] = {};
    GetKeyboardState(state);
    // Saved one by one, because only these three are changed. A modifier named in the event is
    // marked as held down; one not named keeps its current state and is not cleared.
    BYTE before[3] = {state[VK_CONTROL], state[VK_SHIFT], state[VK_MENU]};
    if (event.value("strg", false)) state[VK_CONTROL] = 0x80;
    if (event.value("umschalt", false)) state[VK_SHIFT] = 0x80;
    if (event.value("alt", false)) state[VK_MENU] = 0x80;
    SetKeyboardState(state);
    current->keys.fire(static_cast<ICoreWebView2Controller*>(current.Get()), args.Get());
    state[VK_CONTROL] = before[0];
    state[VK_SHIFT] = before[1];
    state[VK_MENU] = before[2];
    SetKeyboardState(state);
    log({{"ereignis", "taste"},
         {"taste", event.value("taste", 0)},
         {"handled", args->handled != 0}});
    // Sent after the keyboard state has been put back. A true "handled" means that the program has
    // used the key.
    answer({{"handled", args->handled != 0}});
  } else if (kind == "zoom") {
    // Goes through set_zoom, so the program is told only if the factor differs from the one it
    // knows.
    current->set_zoom(event.value("wert", 1.0));
  } else if (kind == "prozess_weg") {
    // One of Chromium's processes failed: its kind (the browser's, the page's renderer ended
    // or hung, a frame's) and reason.
    auto args = make<ProcessFailedArgs>(event.value("prozess", 1), event.value("grund", 3));
    view.process_failed.fire(static_cast<ICoreWebView2*>(&view),
                             static_cast<ICoreWebView2ProcessFailedEventArgs*>(args.Get()));
    log({{"ereignis", "prozess_weg"}, {"art", event.value("prozess", 1)}});
  } else if (kind == "verbindung_weg") {
    log({{"ereignis", "verbindung_weg"}});
  }
}

void poll_commands() {
  if (control_folder().empty()) return;
  // The names are gathered and the search closed before anything runs, since commands delete files
  // and may take long. Files that appear meanwhile wait for the next tick.
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((control_folder() + L"\\befehl-*.json").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do names.push_back(found.cFileName);
  while (FindNextFileW(search, &found));
  FindClose(search);
  // The file system promises no order, so the names are sorted. They are compared as text:
  // "befehl-10.json" comes before "befehl-2.json", so numbers need leading zeros to run in
  // sequence.
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    std::wstring path = control_folder() + L"\\" + name;
    // Sharing is limited to reading, so the open fails while a test still has the file open for
    // writing. It is then left in place and tried again at the next tick, 25 ms later, and a
    // half-written command isn't taken.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
      text.append(buffer, read);
    CloseHandle(file);
    // Deleted before it runs. A command can end up in a nested message loop, for instance in a
    // dialog, where the timer goes on ticking; the file would then be found and run a second time.
    DeleteFileW(path.c_str());
    auto command = json::parse(text, nullptr, false);
    // Text that is not a JSON object is ignored, and as its file is already gone it is not tried
    // again.
    if (command.is_object()) run_command(command);
  }
}

// --- The taskbar ---------------------------------------------------------------------

// A taskbar list object that writes what the program asks of it to the log. Registered as
// the process's class object for the taskbar list, it comes before the system's (Wine's
// may be missing or do nothing), so the program's own CoCreateInstance finds it.
class FakeTaskbar final : public shell::win32::TaskbarList3 {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Answers to IUnknown and this one interface; a request for another level of the taskbar list
    // is refused.
    if (riid != __uuidof(IUnknown) && riid != shell::win32::kTaskbarList3Iid) return E_NOINTERFACE;
    *object = static_cast<shell::win32::TaskbarList3*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE HrInit() override {
    log({{"ereignis", "taskleiste"}, {"aufruf", "HrInit"}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetProgressValue(HWND hwnd, ULONGLONG completed,
                                             ULONGLONG total) override;
  HRESULT STDMETHODCALLTYPE SetProgressState(HWND hwnd, int flags) override;
  NOT_USED(AddTab, HWND)
  NOT_USED(DeleteTab, HWND)
  NOT_USED(ActivateTab, HWND)
  NOT_USED(SetActiveAlt, HWND)
  NOT_USED(MarkFullscreenWindow, HWND, BOOL)
  NOT_USED(RegisterTab, HWND, HWND)
  NOT_USED(UnregisterTab, HWND)
  NOT_USED(SetTabOrder, HWND, HWND)
  NOT_USED(SetTabActive, HWND, HWND, DWORD)
  NOT_USED(ThumbBarAddButtons, HWND, UINT, void*)
  NOT_USED(ThumbBarUpdateButtons, HWND, UINT, void*)
  NOT_USED(ThumbBarSetImageList, HWND, void*)
  NOT_USED(SetOverlayIcon, HWND, HICON, LPCWSTR)
  NOT_USED(SetThumbnailTooltip, HWND, LPCWSTR)
  NOT_USED(SetThumbnailClip, HWND, RECT*)

 private:
  std::atomic<ULONG> references_{1};
};

// Logs the raw figures, not a percentage. "hauptfenster" tells whether the progress was set on the
// program's main window, the one that has the taskbar button a test cares about.
HRESULT STDMETHODCALLTYPE FakeTaskbar::SetProgressValue(HWND hwnd, ULONGLONG completed,
                                                        ULONGLONG total) {
  log({{"ereignis", "taskleiste"},
       {"aufruf", "SetProgressValue"},
       {"wert", completed},
       {"von", total},
       {"hauptfenster", hwnd == root()}});
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeTaskbar::SetProgressState(HWND hwnd, int flags) {
  log({{"ereignis", "taskleiste"},
       {"aufruf", "SetProgressState"},
       {"zustand", flags},
       {"hauptfenster", hwnd == root()}});
  return S_OK;
}

class TaskbarFactory final : public Object<TaskbarFactory, IClassFactory> {
 public:
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    // Aggregation would need an object that forwards to the outer IUnknown, which this one does
    // not do.
    if (outer) return CLASS_E_NOAGGREGATION;
    ComPtr<FakeTaskbar> taskbar;
    // Attach takes the first reference and QueryInterface adds the caller's. If the requested
    // interface is refused, the ComPtr's release destroys the object, so nothing is left behind.
    taskbar.Attach(new FakeTaskbar);
    return taskbar->QueryInterface(riid, object);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

void register_taskbar() {
  static bool registered = false;
  // Without a control folder nothing would be logged, so the system's own taskbar object is left
  // in place. The flag is set before the outcome is known, so a failed registration is not
  // repeated.
  if (registered || control_folder().empty()) return;
  registered = true;
  DWORD cookie = 0;
  // COM takes its own reference to the factory, so the temporary may go at the end of the
  // statement. The cookie would serve to revoke the registration, which is left standing.
  HRESULT result =
      CoRegisterClassObject(shell::win32::kTaskbarListClsid, make<TaskbarFactory>().Get(),
                            CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
  log({{"ereignis", "taskleiste_angemeldet"}, {"ergebnis", SUCCEEDED(result)}});
}

// Both exported ways in end here; entry says which was used and goes into the log. The result
// always comes through the handler from the message loop, so a return of S_OK only means that an
// answer will follow.
HRESULT create_environment(PCWSTR folder, PCWSTR user_data, IUnknown* options,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler,
                           const char* entry) {
  if (!handler) return E_POINTER;
  std::wstring version;
  // Options may be left out or may be an object without this interface; in both cases the version
  // in the log stays empty.
  if (ComPtr<ICoreWebView2EnvironmentOptions> typed;
      options && SUCCEEDED(options->QueryInterface(IID_PPV_ARGS(&typed)))) {
    LPWSTR text = nullptr;
    if (SUCCEEDED(typed->get_TargetCompatibleBrowserVersion(&text)) && text)
      version = shell::win32::take_co_string(text);
  }
  // A folder that was not given is logged as null, so it can be told from one given as an empty
  // string.
  log({{"ereignis", "umgebung"},
       {"eingang", entry},
       {"programmordner", folder ? json(platform::utf16_to_utf8(folder)) : json(nullptr)},
       {"nutzerdaten", user_data ? json(platform::utf16_to_utf8(user_data)) : json(nullptr)},
       {"zielversion", platform::utf16_to_utf8(version)}});
  // Done before the handler is answered, so the class object is in place by the time the program
  // starts to use its environment.
  register_taskbar();
  ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> keep(handler);
  // Set by a test's "prozess_weg" command. The call still succeeds and the failure is reported
  // through the handler. The flag is not reset here, so further attempts fail as well.
  if (environment_fails) {
    later([keep] { keep->Invoke(E_FAIL, nullptr); });
    return S_OK;
  }
  // The temporary lives until Invoke has returned. A handler that wants to keep the environment
  // has to add its own reference, as with the real engine.
  later([keep] { keep->Invoke(S_OK, make<Environment>().Get()); });
  return S_OK;
}

bool without_runtime() {
  // Looked up at each call, unlike the control folder, so a change to the variable within the
  // process takes effect.
  return environment(L"APPHUELLE_STANDIN_MODUS") == L"ohne-laufzeit";
}

}  // namespace

extern "C" {

__declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder,
    ICoreWebView2EnvironmentOptions* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  // Refused in the return value and not through the handler, which is not called in this case.
  // Nothing is logged either, as create_environment is not reached.
  if (without_runtime()) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  return create_environment(browserExecutableFolder, userDataFolder, environmentOptions, handler,
                            "loader");
}

__declspec(dllexport) HRESULT STDAPICALLTYPE
    GetAvailableCoreWebView2BrowserVersionString(PCWSTR, LPWSTR* versionInfo) {
  // The output is cleared before the runtime check, so a caller that gets the error holds null and
  // not an old pointer. On success the string belongs to the caller, who frees it with
  // CoTaskMemFree.
  if (!versionInfo) return E_POINTER;
  *versionInfo = nullptr;
  if (without_runtime()) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  *versionInfo = co_string(L"131.0.2903.70");
  return S_OK;
}

// The runtime's own entry point, for when the stand-in is registered as an installed
// runtime instead of sitting beside the program.
__declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    BOOL, int runtimeType, PCWSTR userDataFolder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  // Logged in addition to the entry create_environment writes, because only this way in has a
  // runtime type. It takes no program folder, so null is passed on, and the mode without a runtime
  // is not asked about.
  log({{"ereignis", "intern"}, {"laufzeitart", runtimeType}});
  return create_environment(nullptr, userDataFolder, options, handler, "laufzeit");
}

}  // extern "C"
