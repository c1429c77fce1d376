/*
 * Runs one WebView2 control inside a parent window and turns its COM events into calls of the
 * functions in events_. Creation is a chain of completions: start() asks for the environment, then
 * come the controller, the settings and event handlers, the scripts one by one, and the first
 * navigation, after which finish() reports the result. Messages from the top document and from
 * frames carry the frame's key and the document's number, and post_reply() uses both to find the
 * caller again. Frames and running downloads are kept in maps, from which entries leave when they
 * end.
 */
#include "shell/win32/web_view.h"

#include <nlohmann/json.hpp>

namespace shell::win32 {

namespace {

// A completion that finds the view still there, or does nothing.
template <class Function>
auto guarded(const std::shared_ptr<WebView*>& alive, Function function) {
  // The lock holds the shared cell with the pointer, not the view itself: code that runs after a
  // callback which may destroy the view must not touch the view.
  return [weak = std::weak_ptr<WebView*>(alive), function](auto... args) -> HRESULT {
    if (auto view = weak.lock()) return function(**view, args...);
    return S_OK;
  };
}

// The returned number owns no reference. It can serve as a download's key because the entry in
// downloads_ holds the operation, so that no other object can have the same address meanwhile.
std::uint64_t identity(IUnknown* object) {
  // The canonical IUnknown is the one identity COM guarantees for an object.
  ComPtr<IUnknown> unknown;
  object->QueryInterface(IID_PPV_ARGS(&unknown));
  return reinterpret_cast<std::uintptr_t>(unknown.Get());
}

}  // namespace

// The handlers of frames and downloads capture a bare this, so they are unregistered while the
// view still exists; closing the controller then ends the web view and its own events.
WebView::~WebView() {
  for (auto& [key, entry] : frames_) forget(entry);
  for (auto& [id, download] : downloads_) forget(download);
  if (controller_) controller_->Close();
}

// Only starts the creation. The settings are stored because the later completions read them, and
// done is called once, either with the first failure or with the result of the first Navigate
// call. A failure to start comes through done as well, possibly before this method returns.
void WebView::start(const Engine& engine, WebViewSettings settings,
                    std::function<void(HRESULT)> done) {
  settings_ = std::move(settings);
  done_ = std::move(done);
  auto handler = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      guarded(alive_, [](WebView& view, HRESULT result, ICoreWebView2Environment* environment) {
        return view.on_environment(result, environment);
      }));
  HRESULT result = engine.create_environment(settings_.user_data_folder, handler.Get());
  if (FAILED(result)) finish(result);
}

HRESULT WebView::on_environment(HRESULT result, ICoreWebView2Environment* environment) {
  if (FAILED(result) || !environment) {
    // A success code without an object becomes E_FAIL, so that done never hears of a success that
    // brought nothing. The engine gets S_OK either way, since the failure has been passed on
    // through done.
    finish(FAILED(result) ? result : E_FAIL);
    return S_OK;
  }
  environment_ = environment;
  auto handler = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      guarded(alive_, [](WebView& view, HRESULT result, ICoreWebView2Controller* controller) {
        return view.on_controller(result, controller);
      }));
  // The controller is bound to parent_, whose client area resize() later fills. Its completion
  // goes on in on_controller().
  if (HRESULT started = environment_->CreateCoreWebView2Controller(parent_, handler.Get());
      FAILED(started))
    finish(started);
  return S_OK;
}

HRESULT WebView::on_controller(HRESULT result, ICoreWebView2Controller* controller) {
  if (FAILED(result) || !controller) {
    finish(FAILED(result) ? result : E_FAIL);
    return S_OK;
  }
  controller_ = controller;
  if (HRESULT configured = configure(); FAILED(configured)) {
    finish(configured);
    return S_OK;
  }
  // Everything is registered by now and nothing has been loaded; the scripts come next, and the
  // last of them leads to the navigation.
  add_scripts(0);
  return S_OK;
}

// Fails only when the controller gives no web view. The results of the other calls are passed
// over, so that a runtime lacking one setting or event still shows the page.
HRESULT WebView::configure() {
  HRESULT result = controller_->get_CoreWebView2(&webview_);
  if (FAILED(result) || !webview_) return FAILED(result) ? result : E_FAIL;
  webview_.As(&webview4_);  // an older runtime has neither frames nor downloads

  ComPtr<ICoreWebView2Settings> settings;
  if (SUCCEEDED(webview_->get_Settings(&settings)) && settings) {
    // The bridge's transport; alert, confirm and prompt stay the engine's own dialogs.
    settings->put_IsWebMessageEnabled(TRUE);
    settings->put_AreDefaultScriptDialogsEnabled(TRUE);
    // F12 and the inspector only when asked for; the shell's page replaces the engine's.
    settings->put_AreDevToolsEnabled(settings_.developer_tools ? TRUE : FALSE);
    if (settings_.own_error_page) settings->put_IsBuiltInErrorPageEnabled(FALSE);
    ComPtr<ICoreWebView2Settings2> settings2;
    // Before the first navigation, so that its request already carries the text.
    if (settings_.user_agent && SUCCEEDED(settings.As(&settings2)))
      settings2->put_UserAgent(settings_.user_agent->c_str());
  }

  // One token serves all registrations here and is overwritten by each: these handlers are not
  // removed one by one but last as long as the web view. Frames and downloads keep their tokens,
  // since their handlers go earlier.
  EventRegistrationToken token{};
  webview_->add_WebMessageReceived(
      make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
          [this](ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) {
            WebMessage message;
            // The number is taken as the message arrives. The reply must bring it back to
            // post_reply(), which compares it with the number current by then.
            message.document = top_.document;
            LPWSTR text = nullptr;
            if (SUCCEEDED(args->get_Source(&text))) message.source = take_co_string(text);
            // take_co_string() has freed the previous string, so the pointer returns to null
            // before the next getter gets it.
            text = nullptr;
            if (SUCCEEDED(sender->get_Source(&text))) message.top_source = take_co_string(text);
            // For the top document the address present in the frame is the top address itself; a
            // frame's message takes it from the frame's own record in on_frame().
            message.present = message.top_source;
            text = nullptr;
            if (SUCCEEDED(args->get_WebMessageAsJson(&text))) message.json = take_co_string(text);
            if (events_.message) events_.message(message);
            return S_OK;
          })
          .Get(),
      &token);

  webview_->add_NewWindowRequested(
      make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
          [this](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
            // Handled and no new web view given: the engine opens no window at all.
            args->put_Handled(TRUE);
            EngineWindowRequest request;
            LPWSTR uri = nullptr;
            if (SUCCEEDED(args->get_Uri(&uri))) request.uri = take_co_string(uri);
            BOOL user = FALSE;
            if (SUCCEEDED(args->get_IsUserInitiated(&user))) request.user_initiated = user;
            ComPtr<ICoreWebView2WindowFeatures> features;
            if (SUCCEEDED(args->get_WindowFeatures(&features)) && features) {
              BOOL has = FALSE;
              UINT32 a = 0, b = 0;
              // Position and size count only as whole pairs: if one of the two numbers cannot be
              // read, neither is passed on and the request keeps its defaults. The engine's
              // numbers are unsigned, and the cast turns 4294967196 into -100.
              if (SUCCEEDED(features->get_HasPosition(&has)) && has &&
                  SUCCEEDED(features->get_Left(&a)) && SUCCEEDED(features->get_Top(&b))) {
                request.x = static_cast<int>(a);
                request.y = static_cast<int>(b);
              }
              if (SUCCEEDED(features->get_HasSize(&has)) && has &&
                  SUCCEEDED(features->get_Width(&a)) && SUCCEEDED(features->get_Height(&b))) {
                request.width = static_cast<int>(a);
                request.height = static_cast<int>(b);
              }
            }
            if (events_.new_window) events_.new_window(request);
            return S_OK;
          })
          .Get(),
      &token);

  if (settings_.zoom) controller_->put_ZoomFactor(*settings_.zoom);
  controller_->add_ZoomFactorChanged(
      make_handler<ICoreWebView2ZoomFactorChangedEventHandler>([this](
                                                                   ICoreWebView2Controller* sender,
                                                                   IUnknown*) {
        // The factor is read from the controller, so a change made by the user and one made
        // through set_zoom() are reported the same way.
        double factor = 1.0;
        if (sender && SUCCEEDED(sender->get_ZoomFactor(&factor)) && events_.zoom_changed)
          events_.zoom_changed(factor);
        return S_OK;
      }).Get(),
      &token);

  controller_->add_AcceleratorKeyPressed(
      make_handler<ICoreWebView2AcceleratorKeyPressedEventHandler>(
          [this](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
            COREWEBVIEW2_KEY_EVENT_KIND kind{};
            UINT key = 0;
            INT lparam = 0;
            // A key that cannot be read completely is left to the engine, as if the shell had no
            // use for it.
            if (FAILED(args->get_KeyEventKind(&kind)) || FAILED(args->get_VirtualKey(&key)) ||
                FAILED(args->get_KeyEventLParam(&lparam)))
              return S_OK;
            // A key pressed with Alt arrives as a system key, so Alt+Left is seen only because
            // both kinds count as down. Key releases are not offered to the shell.
            bool down = kind == COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN ||
                        kind == COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN;
            // The shell's answer decides who gets the key: true marks it handled, so that the page
            // and the engine do not act on it; false lets it go on to them.
            if (down && events_.key &&
                events_.key(key, static_cast<LPARAM>(lparam),
                            kind == COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN))
              args->put_Handled(TRUE);
            return S_OK;
          })
          .Get(),
      &token);

  // Without this interface frames_ and downloads_ stay empty, and only the top document's messages
  // reach the shell.
  if (webview4_) {
    webview4_->add_FrameCreated(
        make_handler<ICoreWebView2FrameCreatedEventHandler>(
            [this](ICoreWebView2*, ICoreWebView2FrameCreatedEventArgs* args) {
              ComPtr<ICoreWebView2Frame> frame;
              if (SUCCEEDED(args->get_Frame(&frame)) && frame) on_frame(frame.Get());
              return S_OK;
            })
            .Get(),
        &token);
    webview4_->add_DownloadStarting(
        make_handler<ICoreWebView2DownloadStartingEventHandler>(
            [this](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
              on_download(args);
              return S_OK;
            })
            .Get(),
        &token);
  }

  webview_->add_ProcessFailed(
      make_handler<ICoreWebView2ProcessFailedEventHandler>(
          [this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
            COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
            if (FAILED(args->get_ProcessFailedKind(&kind))) return S_OK;
            // The reason comes from a newer level of the arguments. It stays empty where the
            // runtime lacks that level, which differs from a reason the engine reports as
            // unexpected.
            std::optional<COREWEBVIEW2_PROCESS_FAILED_REASON> reason;
            ComPtr<ICoreWebView2ProcessFailedEventArgs2> args2;
            COREWEBVIEW2_PROCESS_FAILED_REASON value{};
            if (SUCCEEDED(args->QueryInterface(IID_PPV_ARGS(&args2))) &&
                SUCCEEDED(args2->get_Reason(&value)))
              reason = value;
            if (events_.process_failed) events_.process_failed(kind, reason);
            return S_OK;
          })
          .Get(),
      &token);

  // Both are registered before the first navigation, because the document number and the
  // navigation records have to count from the first document on.
  watch_permissions();
  watch_navigations();
  // The bounds are set before the view is made visible, so that it first shows at the parent's
  // size.
  resize();
  controller_->put_IsVisible(TRUE);
  return S_OK;
}

// Every request is answered by the shell as it comes, and neither answer goes into the
// profile (where the level allows it), so that the engine asks again next time instead of
// answering from an earlier run.
void WebView::watch_permissions() {
  EventRegistrationToken token{};
  webview_->add_PermissionRequested(
      make_handler<ICoreWebView2PermissionRequestedEventHandler>(
          [this](ICoreWebView2* sender, ICoreWebView2PermissionRequestedEventArgs* args) {
            PermissionAsk ask;
            // A kind that cannot be read is still put to the shell, as an unknown one, instead of
            // being left to the engine's own prompt.
            if (FAILED(args->get_PermissionKind(&ask.kind)))
              ask.kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
            LPWSTR text = nullptr;
            if (SUCCEEDED(args->get_Uri(&text))) ask.uri = take_co_string(text);
            text = nullptr;
            if (SUCCEEDED(sender->get_Source(&text))) ask.top_source = take_co_string(text);
            ComPtr<ICoreWebView2PermissionRequestedEventArgs3> args3;
            if (SUCCEEDED(args->QueryInterface(IID_PPV_ARGS(&args3))))
              args3->put_SavesInProfile(FALSE);
            // Without a permission function the answer is no. The answer has to be known at once:
            // no deferral is taken, so the state must be set before this handler returns.
            bool allow = events_.permission && events_.permission(ask);
            args->put_State(allow ? COREWEBVIEW2_PERMISSION_STATE_ALLOW
                                  : COREWEBVIEW2_PERMISSION_STATE_DENY);
            return S_OK;
          })
          .Get(),
      &token);
  webview_->add_ContainsFullScreenElementChanged(
      make_handler<ICoreWebView2ContainsFullScreenElementChangedEventHandler>(
          [this](ICoreWebView2* sender, IUnknown*) {
            BOOL contains = FALSE;
            // When the state cannot be read it counts as no full screen, so that the shell is told
            // to leave it rather than to stay in it.
            if (FAILED(sender->get_ContainsFullScreenElement(&contains))) contains = FALSE;
            LPWSTR text = nullptr;
            std::wstring top;
            if (SUCCEEDED(sender->get_Source(&text))) top = take_co_string(text);
            if (events_.full_screen) events_.full_screen(contains != FALSE, top);
            return S_OK;
          })
          .Get(),
      &token);
}

// A document's calls are answered while it is there. The old document may still call until
// the new one arrives (ContentLoading, before any of its scripts), which moves the number
// on, so that a reply for a call made before finds it moved. While a navigation is under
// way nobody knows yet whether it brings a document: a reply waits for its end, and is
// posted when it ends without one (a download, a 204, mailto:). A navigation the shell
// cancels changes nothing, and its completion (cancelled) is not the page's failure.
void WebView::navigation_started(Documents& documents, UINT64 id, std::wstring uri) {
  // The ids form a set, so a redirect that reports the same navigation again counts once, while
  // its newer address replaces the earlier one in next.
  documents.navigating.insert(id);
  documents.next = std::move(uri);
}

// A new document ends every navigation that was under way there: none of them can bring
// another one to the document that has just arrived.
void WebView::document_arrived(Documents& documents) {
  // With the number going from 4 to 5, a reply to a call made under 4 is dropped in reply(). The
  // replies still held belong to the old document too, so they are thrown away here and not
  // posted.
  ++documents.document;
  documents.present = std::move(documents.next);
  documents.next.clear();
  documents.navigating.clear();
  documents.held.clear();
}

template <class Post>
void WebView::navigation_ended(Documents& documents, UINT64 id, Post post) {
  // With navigations 7 and 8 under way, the end of 7 still leaves 8, and the replies stay held;
  // the end of 8 posts them in the order they came. If 8 brought a document, document_arrived()
  // has already emptied both lists, and its end posts nothing.
  documents.navigating.erase(id);
  if (!documents.navigating.empty()) return;
  // The list is taken out before posting, so that it is already empty when the first reply goes
  // out.
  auto held = std::move(documents.held);
  documents.held.clear();
  for (const auto& json : held) post(json);
}

template <class Post>
void WebView::reply(Documents& documents, DocumentKey document, const std::wstring& json,
                    Post post) {
  // The numbers differ once another document has arrived, and the reply is dropped without notice.
  // Equal numbers while a navigation runs mean that the caller is still there but may be replaced,
  // so the reply is held.
  if (document != documents.document) return;
  if (documents.navigating.empty())
    post(json);
  else
    documents.held.push_back(json);
}

// Keeps the top document's record in top_ and, beside it, navigations_, which remembers each
// navigation's address and whether it shows the shell's own page until its end is reported.
void WebView::watch_navigations() {
  EventRegistrationToken token{};
  webview_->add_NavigationStarting(
      make_handler<ICoreWebView2NavigationStartingEventHandler>(
          [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
            LPWSTR uri = nullptr;
            std::wstring address;
            if (SUCCEEDED(args->get_Uri(&uri)) && uri) address = take_co_string(uri);
            // The shell is asked before anything is recorded. A cancelled navigation therefore
            // holds back no replies and has no entry that its completion could find.
            if (events_.top_navigation_starting && events_.top_navigation_starting(address)) {
              args->put_Cancel(TRUE);
              return S_OK;
            }
            UINT64 id = 0;
            args->get_NavigationId(&id);
            // The address is copied here and moved away on the next line; the other way round, the
            // record would get an empty address.
            navigation_started(top_, id, address);
            // The mark set by show_html() goes to the navigation that starts next and is cleared
            // at once, so that later ones do not count as the shell's own page.
            navigations_[id] = {std::move(address), own_page_next_};
            own_page_next_ = false;
            return S_OK;
          })
          .Get(),
      &token);
  webview_->add_ContentLoading(make_handler<ICoreWebView2ContentLoadingEventHandler>(
                                   [this](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
                                     document_arrived(top_);
                                     return S_OK;
                                   })
                                   .Get(),
                               &token);
  webview_->add_NavigationCompleted(
      make_handler<ICoreWebView2NavigationCompletedEventHandler>(
          [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
            UINT64 id = 0;
            args->get_NavigationId(&id);
            // Held replies go out before the shell hears of the end. After a navigation that
            // brought a document there are none left.
            navigation_ended(top_, id, [this](const std::wstring& json) {
              webview_->PostWebMessageAsJson(json.c_str());
            });
            auto found = navigations_.find(id);
            // A navigation the shell cancelled was never entered, so its completion stops here and
            // is not reported.
            if (found == navigations_.end()) return S_OK;
            NavigationEnd end;
            end.uri = std::move(found->second.first);
            end.own_page = found->second.second;
            navigations_.erase(found);
            BOOL success = FALSE;
            args->get_IsSuccess(&success);
            end.success = success != FALSE;
            args->get_WebErrorStatus(&end.status);
            // The HTTP status needs a newer level of the arguments; without it http_status keeps
            // its default.
            ComPtr<ICoreWebView2NavigationCompletedEventArgs2> args2;
            if (SUCCEEDED(args->QueryInterface(IID_PPV_ARGS(&args2))))
              args2->get_HttpStatusCode(&end.http_status);
            if (events_.navigation_completed) events_.navigation_completed(end);
            return S_OK;
          })
          .Get(),
      &token);
}

// One script after the other, each confirmed before the next and all before the first
// navigation, so that the first document already has every one of them.
void WebView::add_scripts(std::size_t next) {
  // With two scripts this runs for 0, 1 and 2, and the last call finds none left and navigates.
  // With no scripts the first call navigates at once. What done gets is whether the navigation
  // could be started, not whether the page loaded.
  if (next >= settings_.scripts.size()) {
    HRESULT result = webview_->Navigate(settings_.address.c_str());
    finish(result);
    return;
  }
  auto handler = make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
      guarded(alive_, [next](WebView& view, HRESULT result, LPCWSTR) {
        // The first script that fails ends the chain: the remaining ones are not added and no page
        // is loaded, so that no document runs with only some of them.
        if (FAILED(result))
          view.finish(result);
        else
          view.add_scripts(next + 1);
        return S_OK;
      }));
  HRESULT result =
      webview_->AddScriptToExecuteOnDocumentCreated(settings_.scripts[next].c_str(), handler.Get());
  if (FAILED(result)) finish(result);
}

// The function is moved out before the call, so that a second result finds done_ empty and is
// ignored. Neither this method nor its callers touch the view after done has run; keep it so, as
// done may let go of the view.
void WebView::finish(HRESULT result) {
  if (!done_) return;
  auto done = std::move(done_);
  done_ = nullptr;
  done(result);
}

// Registers the handlers a frame needs and keeps their tokens in its entry. The handlers capture
// the key and not the entry, because the entry is moved into frames_ at the end and may be gone
// when a late event comes.
void WebView::on_frame(ICoreWebView2Frame* raw) {
  Frame entry;
  // A runtime without the frame's second level cannot carry a frame's calls.
  if (FAILED(raw->QueryInterface(IID_PPV_ARGS(&entry.frame)))) return;
  // post_reply() takes key 0 for the top document, so no frame may ever get it. Keys are counted
  // up and not reused, so a reply for a frame that has gone cannot reach a newer one.
  FrameKey key = next_frame_++;
  entry.frame->add_WebMessageReceived(
      make_handler<ICoreWebView2FrameWebMessageReceivedEventHandler>(
          [this, key](ICoreWebView2Frame*, ICoreWebView2WebMessageReceivedEventArgs* args) {
            WebMessage message;
            message.frame = key;
            // The document's number and address come from the frame's record, not from the
            // message. If the entry is gone, the message still goes on with the defaults of both.
            if (auto found = frames_.find(key); found != frames_.end()) {
              message.document = found->second.documents.document;
              message.present = found->second.documents.present;
            }
            LPWSTR text = nullptr;
            if (SUCCEEDED(args->get_Source(&text))) message.source = take_co_string(text);
            text = nullptr;
            if (webview_ && SUCCEEDED(webview_->get_Source(&text)))
              message.top_source = take_co_string(text);
            text = nullptr;
            if (SUCCEEDED(args->get_WebMessageAsJson(&text))) message.json = take_co_string(text);
            if (events_.message) events_.message(message);
            return S_OK;
          })
          .Get(),
      &entry.message);
  entry.frame->add_Destroyed(
      make_handler<ICoreWebView2FrameDestroyedEventHandler>([this, key](ICoreWebView2Frame*,
                                                                        IUnknown*) {
        // The entry leaves the map together with its document record, so replies still held for
        // the frame are dropped with it.
        auto found = frames_.find(key);
        if (found == frames_.end()) return S_OK;
        // Keep the entry alive until this handler returns.
        Frame gone = std::move(found->second);
        frames_.erase(found);
        forget(gone);
        return S_OK;
      }).Get(),
      &entry.destroyed);
  entry.frame->add_NavigationStarting(
      make_handler<ICoreWebView2FrameNavigationStartingEventHandler>(
          [this, key](ICoreWebView2Frame*, ICoreWebView2NavigationStartingEventArgs* args) {
            auto found = frames_.find(key);
            if (found == frames_.end()) return S_OK;
            LPWSTR uri = nullptr;
            std::wstring address;
            if (SUCCEEDED(args->get_Uri(&uri)) && uri) address = take_co_string(uri);
            UINT64 id = 0;
            args->get_NavigationId(&id);
            navigation_started(found->second.documents, id, std::move(address));
            return S_OK;
          })
          .Get(),
      &entry.navigation);
  entry.frame->add_ContentLoading(
      make_handler<ICoreWebView2FrameContentLoadingEventHandler>(
          [this, key](ICoreWebView2Frame*, ICoreWebView2ContentLoadingEventArgs*) {
            if (auto found = frames_.find(key); found != frames_.end())
              document_arrived(found->second.documents);
            return S_OK;
          })
          .Get(),
      &entry.content);
  entry.frame->add_NavigationCompleted(
      make_handler<ICoreWebView2FrameNavigationCompletedEventHandler>(
          [this, key](ICoreWebView2Frame*, ICoreWebView2NavigationCompletedEventArgs* args) {
            auto found = frames_.find(key);
            if (found == frames_.end()) return S_OK;
            UINT64 id = 0;
            args->get_NavigationId(&id);
            // The bare pointer is enough here: the entry in frames_ holds the reference while the
            // replies are posted.
            ICoreWebView2Frame2* frame = found->second.frame.Get();
            navigation_ended(found->second.documents, id, [frame](const std::wstring& json) {
              frame->PostWebMessageAsJson(json.c_str());
            });
            return S_OK;
          })
          .Get(),
      &entry.completed);
  // Only now does the entry hold all five tokens. Moved into the map earlier, it would miss those
  // written afterwards, and forget() could not remove their handlers.
  frames_.emplace(key, std::move(entry));
}

// Needs an entry whose handlers on_frame() has registered. Each registration there must have its
// removal here, or a handler could run with a view that no longer exists.
void WebView::forget(Frame& frame) {
  frame.frame->remove_WebMessageReceived(frame.message);
  frame.frame->remove_Destroyed(frame.destroyed);
  frame.frame->remove_NavigationStarting(frame.navigation);
  frame.frame->remove_ContentLoading(frame.content);
  frame.frame->remove_NavigationCompleted(frame.completed);
}

// Asks the shell at once where the download goes, then follows it until its end. The target has to
// be set before this handler returns, as no deferral is taken.
void WebView::on_download(ICoreWebView2DownloadStartingEventArgs* args) {
  ComPtr<ICoreWebView2DownloadOperation> operation;
  if (FAILED(args->get_DownloadOperation(&operation)) || !operation) return;
  DownloadStart start;
  start.id = identity(operation.Get());
  LPWSTR text = nullptr;
  if (SUCCEEDED(operation->get_Uri(&text))) start.uri = take_co_string(text);
  text = nullptr;
  if (SUCCEEDED(args->get_ResultFilePath(&text))) start.proposed_path = take_co_string(text);

  WebViewEvents::DownloadTarget target;
  // Without a function the target stays at its default. Where it names no path, the engine keeps
  // the one it proposed.
  if (events_.download_starting) target = events_.download_starting(start);
  // The shell shows no download UI of the engine's.
  args->put_Handled(TRUE);
  // A refused download gets no entry and no handlers, so the shell hears neither byte counts nor
  // an end for it.
  if (target.cancel) {
    args->put_Cancel(TRUE);
    return;
  }
  if (target.path) args->put_ResultFilePath(target.path->c_str());

  Download download;
  download.operation = operation;
  download.uri = start.uri;
  std::uint64_t id = start.id;
  operation->add_StateChanged(
      make_handler<ICoreWebView2StateChangedEventHandler>(
          [this, id](ICoreWebView2DownloadOperation* sender, IUnknown*) {
            // Any state other than in progress is the end, so an interrupted download is reported
            // as failed and is not followed further, even if it could be resumed.
            COREWEBVIEW2_DOWNLOAD_STATE state{};
            if (FAILED(sender->get_State(&state)) ||
                state == COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS)
              return S_OK;
            auto found = downloads_.find(id);
            if (found == downloads_.end()) return S_OK;  // reported once only
            // The entry is taken out first, so that another state change finds nothing. forget()
            // then removes the very handler that is running; the reference Invoke() holds on
            // itself keeps the captured id usable until the return.
            Download done = std::move(found->second);
            downloads_.erase(found);
            forget(done);
            DownloadEnd end;
            end.id = id;
            end.uri = done.uri;
            end.success = state == COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED;
            LPWSTR path = nullptr;
            // Only a completed download names its file; for a failed one the path stays empty.
            if (end.success && SUCCEEDED(sender->get_ResultFilePath(&path)) && path)
              end.path = take_co_string(path);
            if (events_.download_finished) events_.download_finished(end);
            return S_OK;
          })
          .Get(),
      &download.state);
  // Called before the move into the map, because it writes its token into this entry.
  watch_bytes(id, download);
  downloads_.emplace(id, std::move(download));
}

// The bytes as the engine counts them, from the start on; the handler goes with the end.
void WebView::watch_bytes(std::uint64_t id, Download& download) {
  auto report = [this, id](ICoreWebView2DownloadOperation* operation) {
    DownloadBytes bytes;
    bytes.id = id;
    INT64 value = 0;
    // A count that cannot be read keeps its default in the report, while the other one is still
    // passed on.
    if (SUCCEEDED(operation->get_BytesReceived(&value))) bytes.received = value;
    if (SUCCEEDED(operation->get_TotalBytesToReceive(&value))) bytes.total = value;
    if (events_.download_bytes) events_.download_bytes(bytes);
  };
  download.operation->add_BytesReceivedChanged(
      make_handler<ICoreWebView2BytesReceivedChangedEventHandler>(
          [report](ICoreWebView2DownloadOperation* sender, IUnknown*) {
            report(sender);
            return S_OK;
          })
          .Get(),
      &download.bytes);
  // The event tells only of changes, so the counts at the start are reported by hand; the shell
  // can know the total before the first bytes arrive.
  report(download.operation.Get());
}

// Removes the two handlers that on_download() and watch_bytes() registered. It does not stop the
// download itself.
void WebView::forget(Download& download) {
  download.operation->remove_StateChanged(download.state);
  download.operation->remove_BytesReceivedChanged(download.bytes);
}

// Gives an empty text until configure() has obtained the web view, and also when the engine cannot
// tell the address.
std::wstring WebView::source() const {
  LPWSTR text = nullptr;
  if (!webview_ || FAILED(webview_->get_Source(&text))) return {};
  return take_co_string(text);
}

// Reports every running download as ended, with the defaults of DownloadEnd for result and path.
// The map is emptied before the first report, so that neither a late state change nor a call back
// into the view finds a download twice.
void WebView::fail_downloads() {
  auto running = std::move(downloads_);
  downloads_.clear();
  for (auto& [id, download] : running) {
    forget(download);
    DownloadEnd end;
    end.id = id;
    end.uri = download.uri;
    if (events_.download_finished) events_.download_finished(end);
  }
}

// Fills the parent's client area. The engine does not follow the parent's size by itself, so this
// is needed after each change of it; before the controller exists there is nothing to do, and
// configure() calls it once.
void WebView::resize() {
  if (!controller_) return;
  RECT bounds{};
  GetClientRect(parent_, &bounds);
  controller_->put_Bounds(bounds);
}

// The engine cannot see the parent move, and places some of its own dialogs by the window's
// position on the screen.
void WebView::parent_moved() {
  if (controller_) controller_->NotifyParentWindowPositionChanged();
}

void WebView::focus() {
  if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

// A reply holds what the shell answered the caller (a folder's path): a document that has
// taken the caller's place, of whatever origin, must not see it.
void WebView::post_reply(FrameKey frame, DocumentKey document, const std::wstring& json) {
  // Both branches apply the same rule through reply() and differ only in the record they check and
  // the object they post to.
  if (frame == 0) {
    if (webview_)
      reply(top_, document, json,
            [this](const std::wstring& text) { webview_->PostWebMessageAsJson(text.c_str()); });
    return;
  }
  // A frame that has gone takes no reply; its document, and the call, have gone with it.
  if (auto found = frames_.find(frame); found != frames_.end()) {
    ICoreWebView2Frame2* target = found->second.frame.Get();
    reply(found->second.documents, document, json,
          [target](const std::wstring& text) { target->PostWebMessageAsJson(text.c_str()); });
  }
}

// Page script may not paste at all, and may cut or copy only within a user's
// gesture, which a script the host runs does not have: document.execCommand would do
// nothing. The protocol's key event carries editing commands that the engine runs as
// it runs a keyboard shortcut's. The key is the shortcut's, so that the page sees the
// keydown a keystroke would give it, and may take it over the same way.
void WebView::editing_command(std::string_view command, char key) {
  if (!webview_) return;
  focus();
  // Expects a lowercase letter from a to z: 'c' (99) becomes 'C' (67), which is the virtual key
  // code, and the code text becomes "KeyC". Another character would give a wrong key.
  auto upper = static_cast<char>(key - 'a' + 'A');
  nlohmann::json event = {{"modifiers", 2},  // Ctrl
                          {"windowsVirtualKeyCode", static_cast<int>(upper)},
                          {"nativeVirtualKeyCode", static_cast<int>(upper)},
                          {"key", std::string(1, key)},
                          {"code", std::string("Key") + upper}};
  auto call = [&](const nlohmann::json& parameters) {
    std::string text = parameters.dump();
    // Each byte becomes one wide character, which is right only for ASCII, so the command's name
    // has to be ASCII too.
    std::wstring wide(text.begin(), text.end());  // ASCII only
    webview_->CallDevToolsProtocolMethod(L"Input.dispatchKeyEvent", wide.c_str(), nullptr);
  };
  nlohmann::json down = event;
  down["type"] = "rawKeyDown";
  down["commands"] = nlohmann::json::array({std::string(command)});
  call(down);
  // Made from the plain event and not from down, so that the release carries no command and the
  // edit runs once.
  nlohmann::json up = event;
  up["type"] = "keyUp";
  call(up);
}

void WebView::navigate(const std::wstring& uri) {
  if (webview_) webview_->Navigate(uri.c_str());
}

// Only the sign of the direction counts, and 0 does nothing. With no entry in the history that
// way, the call has no effect.
void WebView::go(int direction) {
  if (!webview_) return;
  BOOL can = FALSE;
  if (direction < 0 && SUCCEEDED(webview_->get_CanGoBack(&can)) && can) webview_->GoBack();
  if (direction > 0 && SUCCEEDED(webview_->get_CanGoForward(&can)) && can) webview_->GoForward();
}

// The factor goes to the engine as given; keeping to the zoom steps is the caller's part.
void WebView::set_zoom(double factor) {
  if (controller_) controller_->put_ZoomFactor(factor);
}

void WebView::show_html(const std::wstring& html) {
  if (!webview_) return;
  // Set before the call so that it is in place when the navigation starts and picks it up. If the
  // call fails no navigation follows, and a mark left behind would fall to the next unrelated
  // page.
  own_page_next_ = true;
  if (FAILED(webview_->NavigateToString(html.c_str()))) own_page_next_ = false;
}

}  // namespace shell::win32
