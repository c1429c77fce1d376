// One WebView2 web view in a window: creates it through the engine, passes on what the
// engine says (messages with their source, new-window requests, downloads, keys) and
// carries replies back. Engine-facing only: it knows neither the neutral shell nor its
// rules, and everything here runs on the window's (the event loop's) thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shell/win32/com.h"
#include "shell/win32/engine.h"

namespace shell::win32 {

// Where a message came from and where its reply goes: 0 is the top document, any other
// number one frame as long as it exists.
using FrameKey = std::uint64_t;

// Which document of a frame (or of the top): the number grows when a new document
// arrives there, so that an answer finds out whether its caller is still there.
using DocumentKey = std::uint64_t;

struct WebMessage {
  FrameKey frame = 0;
  DocumentKey document = 0;  // the document the frame holds as the message is raised
  std::wstring source;       // the engine's address of the sending document
  std::wstring top_source;   // the engine's address of the top document at that moment
  std::wstring present;      // the address of the document the frame holds (empty: unknown)
  std::wstring json;         // the message as the engine serialized it
};

struct EngineWindowRequest {
  std::wstring uri;
  bool user_initiated = false;
  std::optional<int> x, y, width, height;
};

struct DownloadStart {
  std::uint64_t id = 0;  // the engine's download object, the same in both events
  std::wstring uri;
  std::wstring proposed_path;  // where the engine would write it
};

struct DownloadEnd {
  std::uint64_t id = 0;
  std::wstring uri;
  std::optional<std::wstring> path;  // what the engine reports having written
  bool success = false;
};

// What the engine says of a download's bytes, at its start and at each change.
struct DownloadBytes {
  std::uint64_t id = 0;
  std::int64_t received = 0;
  std::int64_t total = -1;  // the engine's -1: the size is not known
};

// A navigation of the top document that has ended, as the engine reports it.
struct NavigationEnd {
  std::wstring uri;  // where it went, from its start
  bool success = false;
  COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
  int http_status = 0;    // the server's answer, 0 when there was none (or no such level)
  bool own_page = false;  // the shell's own page, shown by show_html()
};

// A page's permission request, as the engine names it.
struct PermissionAsk {
  COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
  std::wstring uri;         // the engine's address of the requesting content
  std::wstring top_source;  // the engine's address of the top document at that moment
};

struct WebViewEvents {
  std::function<void(const WebMessage&)> message;
  std::function<void(const EngineWindowRequest&)> new_window;
  // Returns the destination to set, or nullopt to leave the engine's.
  // Where the engine is to write (nullopt: its own choice), or whether to cancel.
  struct DownloadTarget {
    std::optional<std::wstring> path;
    bool cancel = false;
  };
  std::function<DownloadTarget(const DownloadStart&)> download_starting;
  std::function<void(const DownloadEnd&)> download_finished;
  std::function<void(const DownloadBytes&)> download_bytes;
  // A key the engine saw while it had the focus; true when the window used it.
  std::function<bool(UINT virtual_key, LPARAM lparam, bool system)> key;
  std::function<void(const NavigationEnd&)> navigation_completed;
  // The engine is about to take the top document to an address; true cancels that.
  std::function<bool(const std::wstring& uri)> top_navigation_starting;
  // The view's zoom factor has changed by the engine's own doing: the user's Ctrl+wheel,
  // or a navigation that ended such a zoom.
  std::function<void(double factor)> zoom_changed;
  // One of the engine's processes failed; the reason where the runtime gives one.
  std::function<void(COREWEBVIEW2_PROCESS_FAILED_KIND kind,
                     std::optional<COREWEBVIEW2_PROCESS_FAILED_REASON> reason)>
      process_failed;
  // Answers a permission request at once: true allows, false denies; never a prompt.
  std::function<bool(const PermissionAsk&)> permission;
  // The page has an element in full screen (true) or none any more, with the top document's
  // address; the engine itself keeps full screen inside the view.
  std::function<void(bool contains, const std::wstring& top_source)> full_screen;
};

struct WebViewSettings {
  std::wstring user_data_folder;
  std::optional<std::wstring> user_agent;
  std::vector<std::wstring> scripts;  // in order, before every document's own scripts
  std::wstring address;
  bool developer_tools = false;
  bool own_error_page = false;  // the engine's error page off: the shell shows its own
  std::optional<double> zoom;   // the view's zoom factor from the start; else the engine's
};

class WebView {
 public:
  WebView(HWND parent, WebViewEvents events) : parent_(parent), events_(std::move(events)) {}
  ~WebView();
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  // Creates the environment and the controller, sets everything up and navigates; done
  // is called once, on this thread, with S_OK or the failure.
  void start(const Engine& engine, WebViewSettings settings, std::function<void(HRESULT)> done);

  void resize();
  void parent_moved();
  void focus();
  // Posts to the frame's document only while it is still the one that sent the call; while
  // a navigation is under way there, the reply waits for its end.
  void post_reply(FrameKey frame, DocumentKey document, const std::wstring& json);
  // An editing command ("cut", "copy", "paste", "undo", "redo", "selectAll") for the
  // focused element, as the engine runs a keyboard shortcut's: the view gets the focus
  // back, then the key Ctrl+`key` with the command.
  void editing_command(std::string_view command, char key);
  void navigate(const std::wstring& uri);
  // One step back (-1) or forward (+1) through the view's history, where it has one.
  void go(int direction);
  // The host's zoom factor: the engine keeps it across navigations, returns to it on its
  // own Ctrl+0, and reports no change for it.
  void set_zoom(double factor);
  // A page of the shell's own as the top document (about:blank, not the site's address).
  void show_html(const std::wstring& html);
  // Whether the engine's web view level has frames and downloads.
  bool has_frames_and_downloads() const { return webview4_ != nullptr; }
  // The engine's address of the top document; empty before there is one.
  std::wstring source() const;
  // The engine's browser process has gone and taken every download with it, without a
  // word: each running one is reported ended, as failed.
  void fail_downloads();
  const WebViewSettings& settings() const { return settings_; }

 private:
  HRESULT on_environment(HRESULT result, ICoreWebView2Environment* environment);
  HRESULT on_controller(HRESULT result, ICoreWebView2Controller* controller);
  HRESULT configure();
  void add_scripts(std::size_t next);
  void finish(HRESULT result);
  void on_frame(ICoreWebView2Frame* frame);
  void on_download(ICoreWebView2DownloadStartingEventArgs* args);
  void watch_navigations();
  void watch_permissions();

  HWND parent_;
  WebViewEvents events_;
  WebViewSettings settings_;
  std::function<void(HRESULT)> done_;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> webview_;
  ComPtr<ICoreWebView2_4> webview4_;

  // The document a frame (or the top) holds, and the navigations under way there.
  struct Documents {
    DocumentKey document = 0;
    std::wstring present;  // its address, from the navigation that brought it
    std::wstring next;     // the address of the latest navigation started
    std::set<UINT64> navigating;
    std::vector<std::wstring> held;  // replies to the present document, until they end
  };
  static void navigation_started(Documents& documents, UINT64 id, std::wstring uri);
  static void document_arrived(Documents& documents);
  template <class Post>
  static void navigation_ended(Documents& documents, UINT64 id, Post post);
  template <class Post>
  static void reply(Documents& documents, DocumentKey document, const std::wstring& json,
                    Post post);
  Documents top_;

  struct Frame {
    ComPtr<ICoreWebView2Frame2> frame;
    EventRegistrationToken message{}, destroyed{}, navigation{}, content{}, completed{};
    Documents documents;
  };
  static void forget(Frame& frame);
  FrameKey next_frame_ = 1;
  std::map<FrameKey, Frame> frames_;

  struct Download {
    ComPtr<ICoreWebView2DownloadOperation> operation;
    EventRegistrationToken state{}, bytes{};
    std::wstring uri;
  };
  std::map<std::uint64_t, Download> downloads_;
  void watch_bytes(std::uint64_t id, Download& download);
  static void forget(Download& download);
  // Navigations of the top document under way, by the engine's id; the next one to start
  // after show_html() is the shell's page.
  std::map<UINT64, std::pair<std::wstring, bool>> navigations_;
  bool own_page_next_ = false;
  // Completions of asynchronous calls may arrive after the view has gone.
  std::shared_ptr<WebView*> alive_ = std::make_shared<WebView*>(this);
};

}  // namespace shell::win32
