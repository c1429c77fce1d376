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
#include <string>
#include <string_view>
#include <vector>

#include "shell/win32/com.h"
#include "shell/win32/engine.h"

namespace shell::win32 {

// Where a message came from and where its reply goes: 0 is the top document, any other
// number one frame as long as it exists.
using FrameKey = std::uint64_t;

// Which document of a frame (or of the top): the number grows when the engine starts a
// navigation there and again when the new document arrives, so that an answer finds out
// whether its caller is still there.
using DocumentKey = std::uint64_t;

struct WebMessage {
  FrameKey frame = 0;
  DocumentKey document = 0;  // the sending document
  std::wstring source;       // the engine's address of the sending document
  std::wstring top_source;   // the engine's address of the top document at that moment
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

struct WebViewEvents {
  std::function<void(const WebMessage&)> message;
  std::function<void(const EngineWindowRequest&)> new_window;
  // Returns the destination to set, or nullopt to leave the engine's.
  std::function<std::optional<std::wstring>(const DownloadStart&)> download_starting;
  std::function<void(const DownloadEnd&)> download_finished;
  // A key the engine saw while it had the focus; true when the window used it.
  std::function<bool(UINT virtual_key, LPARAM lparam, bool system)> key;
  // The engine is about to take the top document to an address; true cancels that.
  std::function<bool(const std::wstring& uri)> top_navigation_starting;
};

struct WebViewSettings {
  std::wstring user_data_folder;
  std::optional<std::wstring> user_agent;
  std::vector<std::wstring> scripts;  // in order, before every document's own scripts
  std::wstring address;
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
  // Posts to the frame's document only while it is still the one that sent the call.
  void post_reply(FrameKey frame, DocumentKey document, const std::wstring& json);
  // An editing command ("cut", "copy", "paste", "undo", "redo", "selectAll") for the
  // focused element, as the engine runs a keyboard shortcut's: the view gets the focus
  // back, then the key Ctrl+`key` with the command.
  void editing_command(std::string_view command, char key);
  // Whether the engine's web view level has frames and downloads.
  bool has_frames_and_downloads() const { return webview4_ != nullptr; }

 private:
  HRESULT on_environment(HRESULT result, ICoreWebView2Environment* environment);
  HRESULT on_controller(HRESULT result, ICoreWebView2Controller* controller);
  HRESULT configure();
  void add_scripts(std::size_t next);
  void finish(HRESULT result);
  void on_frame(ICoreWebView2Frame* frame);
  void on_download(ICoreWebView2DownloadStartingEventArgs* args);

  HWND parent_;
  WebViewEvents events_;
  WebViewSettings settings_;
  std::function<void(HRESULT)> done_;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> webview_;
  ComPtr<ICoreWebView2_4> webview4_;
  DocumentKey top_document_ = 0;

  struct Frame {
    ComPtr<ICoreWebView2Frame2> frame;
    EventRegistrationToken message{}, destroyed{}, navigation{}, content{};
    DocumentKey document = 0;
  };
  FrameKey next_frame_ = 1;
  std::map<FrameKey, Frame> frames_;

  struct Download {
    ComPtr<ICoreWebView2DownloadOperation> operation;
    EventRegistrationToken state{};
    std::wstring uri;
  };
  std::map<std::uint64_t, Download> downloads_;
  // Completions of asynchronous calls may arrive after the view has gone.
  std::shared_ptr<WebView*> alive_ = std::make_shared<WebView*>(this);
};

}  // namespace shell::win32
