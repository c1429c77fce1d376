// The part of the WebView2 COM interface that the shell calls, declared by us from the
// published ABI (SDK 1.0.2420.47: IIDs, slot order, parameter types). Only what the
// backend uses is spelled out; every other type it mentions is opaque. Newer interface
// levels are reached with QueryInterface, so an older runtime simply answers
// E_NOINTERFACE.
//
// With APPHUELLE_WEBVIEW2_SDK defined (CMake option APPHUELLE_WEBVIEW2_SDK pointing at the
// official SDK's include folder) the SDK's own header takes the place of these
// declarations, and the same code compiles against it; that is meant for MSVC or
// clang-cl, whose __uuidof reads the SDK's interface attributes.
#pragma once

#include <objidl.h>
#include <windows.h>

#ifdef APPHUELLE_WEBVIEW2_SDK
#include <WebView2.h>
#else

#include <eventtoken.h>

#include <cstdint>

// The macro leaves only the parameter list and "= 0" to be written, so METHOD(Close)() = 0 becomes
// virtual HRESULT STDMETHODCALLTYPE Close() = 0. The calling convention is part of the ABI: on
// 32-bit x86 a method without it would pass its arguments and clean up the stack differently from
// the engine.
#define APPHUELLE_WV2_METHOD(name) virtual HRESULT STDMETHODCALLTYPE name

// Types that appear in signatures but are never touched.
struct ICoreWebView2WebResourceResponse;
// An incomplete type is enough for a pointer parameter, because no call here needs its size or its
// methods. Calling one of its methods would first need the full interface with its slots in order.
struct ICoreWebView2WebResourceRequest;
struct ICoreWebView2HttpRequestHeaders;
struct ICoreWebView2Deferral;
struct ICoreWebView2CookieManager;
struct ICoreWebView2DevToolsProtocolEventReceiver;
struct ICoreWebView2NewBrowserVersionAvailableEventHandler;
// Declared here and defined further down, as are the handlers for permission requests, full screen
// and received bytes. C++ allows such a repeated declaration, and it lets an interface name a
// handler whose definition comes later.
struct ICoreWebView2ZoomFactorChangedEventHandler;
struct ICoreWebView2MoveFocusRequestedEventHandler;
struct ICoreWebView2FocusChangedEventHandler;
struct ICoreWebView2SourceChangedEventHandler;
struct ICoreWebView2HistoryChangedEventHandler;
struct ICoreWebView2ScriptDialogOpeningEventHandler;
// ICoreWebView2 takes this handler well before its definition, which follows the permission
// arguments. Without the declaration here that signature would not compile.
struct ICoreWebView2PermissionRequestedEventHandler;
struct ICoreWebView2ExecuteScriptCompletedHandler;
struct ICoreWebView2CapturePreviewCompletedHandler;
struct ICoreWebView2CallDevToolsProtocolMethodCompletedHandler;
struct ICoreWebView2DocumentTitleChangedEventHandler;
struct ICoreWebView2ContainsFullScreenElementChangedEventHandler;
struct ICoreWebView2WebResourceRequestedEventHandler;
struct ICoreWebView2WindowCloseRequestedEventHandler;
struct ICoreWebView2WebResourceResponseReceivedEventHandler;
struct ICoreWebView2DOMContentLoadedEventHandler;
struct ICoreWebView2TrySuspendCompletedHandler;
struct ICoreWebView2BytesReceivedChangedEventHandler;
struct ICoreWebView2EstimatedEndTimeChangedEventHandler;
struct ICoreWebView2FrameNameChangedEventHandler;
struct ICoreWebView2FrameDOMContentLoadedEventHandler;

// The interfaces and their handlers name one another: the environment's create call takes a
// handler, and that handler's Invoke takes the controller. Declaring the names first breaks the
// circle.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2Settings;
struct ICoreWebView2Frame;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2NewWindowRequestedEventArgs;
struct ICoreWebView2AcceleratorKeyPressedEventArgs;
struct ICoreWebView2DownloadStartingEventArgs;
struct ICoreWebView2DownloadOperation;
struct ICoreWebView2FrameCreatedEventArgs;
struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2ContentLoadingEventArgs;
struct ICoreWebView2NavigationCompletedEventArgs;

// PROGRAMMATIC gives the focus back to where it was in the page, while NEXT and PREVIOUS enter it
// as Tab and Shift+Tab would, at the first or the last element. The fixed 32-bit type here and in
// the enums below matches what the engine passes and lets a variable hold a value that is not
// listed.
enum COREWEBVIEW2_MOVE_FOCUS_REASON : std::int32_t {
  COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC = 0,
  COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT = 1,
  COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS = 2,
};
// The system pair stands for WM_SYSKEYDOWN and WM_SYSKEYUP, the messages for keys pressed with Alt
// and for F10. Alt+F4 therefore arrives as value 2, not 0, and code that looks only for KEY_DOWN
// misses it.
enum COREWEBVIEW2_KEY_EVENT_KIND : std::int32_t {
  COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN = 0,
  COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP = 1,
  COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN = 2,
  COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP = 3,
};
// Only IN_PROGRESS means that more bytes may come by themselves. INTERRUPTED covers a failure as
// well as a cancelled download, and some interrupted downloads can be resumed, which get_CanResume
// tells.
enum COREWEBVIEW2_DOWNLOAD_STATE : std::int32_t {
  COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS = 0,
  COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED = 1,
  COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED = 2,
};
enum COREWEBVIEW2_PROCESS_FAILED_KIND : std::int32_t {
  // When the browser process goes, the whole web view goes with it and its objects stop working; a
  // reload is not enough and a new environment and controller are needed. It is also the case in
  // which running downloads end without an event of their own.
  COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED = 0,
  COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED = 1,
  // No process has ended here: the renderer is hung and may still recover, so this kind does not
  // mean that the page is lost.
  COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE = 2,
  COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED = 3,
  COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED = 4,
  COREWEBVIEW2_PROCESS_FAILED_KIND_SANDBOX_HELPER_PROCESS_EXITED = 5,
  COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED = 6,
  COREWEBVIEW2_PROCESS_FAILED_KIND_PPAPI_PLUGIN_PROCESS_EXITED = 7,
  COREWEBVIEW2_PROCESS_FAILED_KIND_PPAPI_BROKER_PROCESS_EXITED = 8,
  COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED = 9,
};
// This comes from the second level of the process-failed arguments, so a runtime without that
// level gives a kind but no reason. That is why the process_failed callback takes the reason as an
// optional.
enum COREWEBVIEW2_PROCESS_FAILED_REASON : std::int32_t {
  COREWEBVIEW2_PROCESS_FAILED_REASON_UNEXPECTED = 0,
  COREWEBVIEW2_PROCESS_FAILED_REASON_UNRESPONSIVE = 1,
  COREWEBVIEW2_PROCESS_FAILED_REASON_TERMINATED = 2,
  COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED = 3,
  COREWEBVIEW2_PROCESS_FAILED_REASON_LAUNCH_FAILED = 4,
  COREWEBVIEW2_PROCESS_FAILED_REASON_OUT_OF_MEMORY = 5,
  COREWEBVIEW2_PROCESS_FAILED_REASON_PROFILE_DELETED = 6,
};
// Only the values the shell names; the engine may report any other.
enum COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON : std::int32_t {
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NONE = 0,
};
// This is the engine's view of the network and certificate side, not the server's status code,
// which comes separately from get_HttpStatusCode. UNKNOWN is 0, so it is also what a zeroed
// variable holds.
enum COREWEBVIEW2_WEB_ERROR_STATUS : std::int32_t {
  COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN = 0,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT = 1,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED = 2,
  COREWEBVIEW2_WEB_ERROR_STATUS_CLIENT_CERTIFICATE_CONTAINS_ERRORS = 3,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_REVOKED = 4,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID = 5,
  COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE = 6,
  COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT = 7,
  COREWEBVIEW2_WEB_ERROR_STATUS_ERROR_HTTP_INVALID_SERVER_RESPONSE = 8,
  COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED = 9,
  COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET = 10,
  COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED = 11,
  COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT = 12,
  COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED = 13,
  // A navigation the host cancels, or one that another navigation replaces before it ends,
  // completes with this status. Code that shows an error page for every failed navigation would
  // show it for these too.
  COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED = 14,
  COREWEBVIEW2_WEB_ERROR_STATUS_REDIRECT_FAILED = 15,
  COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR = 16,
  COREWEBVIEW2_WEB_ERROR_STATUS_VALID_AUTHENTICATION_CREDENTIALS_REQUIRED = 17,
  COREWEBVIEW2_WEB_ERROR_STATUS_VALID_PROXY_AUTHENTICATION_REQUIRED = 18,
};
// One value is enough, since the type is here to give the parameter of CapturePreview its 32 bits.
// The same holds for the next two enums and the methods that take them.
enum COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT : std::int32_t {
  COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_PNG = 0,
};
enum COREWEBVIEW2_WEB_RESOURCE_CONTEXT : std::int32_t {
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL = 0,
};
enum COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND : std::int32_t {
  COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_DENY = 0,
};

// The engine fills this through a pointer, so the order and the size must match: six fields of 4
// bytes, 24 in all. It is the key message's lParam taken apart; 0x001E0001, for example, gives
// RepeatCount 1 and ScanCode 0x1E, with the four flags false.
struct COREWEBVIEW2_PHYSICAL_KEY_STATUS {
  UINT32 RepeatCount;
  UINT32 ScanCode;
  BOOL IsExtendedKey;
  BOOL IsMenuKeyDown;
  // True for a key message that repeats while the key is held down, which tells a first press from
  // auto-repeat.
  BOOL WasKeyDown;
  BOOL IsKeyReleased;
};

// --- Completion and event handlers (implemented by the shell) ---------------------------

struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
  APPHUELLE_WV2_METHOD(Invoke)(HRESULT errorCode, ICoreWebView2Environment* environment) = 0;
};
// This arrives some time after CreateCoreWebView2Controller has returned, and by then the window
// may be closing. WebView's shared alive_ pointer is there for such late completions.
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
  APPHUELLE_WV2_METHOD(Invoke)(HRESULT errorCode, ICoreWebView2Controller* controller) = 0;
};
// The id names the added script for RemoveScriptToExecuteOnDocumentCreated. The script is sure to
// be in place only once this has been called, so a navigation started earlier may load a document
// without it.
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
  APPHUELLE_WV2_METHOD(Invoke)(HRESULT errorCode, LPCWSTR id) = 0;
};
struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
  APPHUELLE_WV2_METHOD(Invoke)
  (ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};
// Apart from the sender this looks like the handler above, but it has its own IID, and
// QueryInterface must answer for the right one. The same goes for the other pairs of view and
// frame handlers.
struct ICoreWebView2FrameWebMessageReceivedEventHandler : IUnknown {
  APPHUELLE_WV2_METHOD(Invoke)
  (ICoreWebView2Frame* sender, ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};
struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
  APPHUELLE_WV2_METHOD(Invoke)
  (ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};
struct ICoreWebView2AcceleratorKeyPressedEventHandler : IUnknown {
  APPHUELLE_WV2_METHOD(Invoke)
  (ICoreWebView2Controller* sender, ICoreWebView2AcceleratorKeyPressedEventArgs* args) = 0;
};
// The arguments carry nothing, hence the plain IUnknown. The new factor is read from the sender
// with get_ZoomFactor.
struct ICoreWebView2ZoomFactorChangedEventHandler : IUnknown {
  APPHUELLE_WV2_METHOD(Invoke)(ICoreWebView2Controller* sender, IUnknown* args) = 0;
};
struct ICoreWebView2DownloadStartingEventHandler : IUnknown {
  APPHUELLE_WV2_METHOD(Invoke)
  (ICoreWebView2* sender, ICoreWebView2DownloadStartingEventArgs* args) = 0;
};
// The event only says that the state has changed; the handler asks the sender with get_State which
// one it is now. The bytes event below works the same way, with get_BytesReceived.
struct ICoreWebView2StateChangedEventHandler : IUnknown {
  APPHUELLE_WV2_METHOD(Invoke)(ICoreWebView2DownloadOperation* sender, IUnknown* args) = 0;
};
struct ICoreWebView2BytesReceivedChangedEventHandler : IUnknown {
  APPHUELLE_WV2_METHOD(Invoke)(ICoreWebView2DownloadOperation* sender, IUnknown* args) = 0;
};
struct ICoreWebView2FrameCreatedEventHandler : IUnknown {
  APPHUELLE_WV2_METHOD(Invoke)(ICoreWebView2* sender, ICoreWebView2FrameCreatedEventArgs* args) = 0;
};
// After this the frame object takes no more messages, so whatever is stored for it can be dropped,
// including replies still waiting.
struct ICoreWebView2FrameDestroyedEventHandler : IUnknown {
  APPHUELLE_WV2_METHOD(Invoke)(ICoreWebView2Frame* sender, IUnknown* args) = 0;
};
// Starting and completed events are matched by get_NavigationId, not by their order or address. A
// new navigation can start before the earlier one has ended, so two may be open at once.
struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
  APPHUELLE_WV2_METHOD(Invoke)
  (ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args) = 0;
};
struct ICoreWebView2NavigationCompletedEventHandler : IUnknown {
  APPHUELLE_WV2_METHOD(Invoke)
  (ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args) = 0;
};
// Declared by itself because the handler right below needs the name, while the definition stands
// with the other navigation arguments.
struct ICoreWebView2ProcessFailedEventArgs;
struct ICoreWebView2ProcessFailedEventHandler : IUnknown {
  APPHUELLE_WV2_METHOD(Invoke)
  (ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args) = 0;
};
// The frame events use the same argument types as those of the view, so code that reads the id or
// the address serves both. Only the sender differs.
struct ICoreWebView2FrameNavigationStartingEventHandler : IUnknown {
  APPHUELLE_WV2_METHOD(Invoke)
  (ICoreWebView2Frame* sender, ICoreWebView2NavigationStartingEventArgs* args) = 0;
};
struct ICoreWebView2FrameNavigationCompletedEventHandler : IUnknown {
  APPHUELLE_WV2_METHOD(Invoke)
  (ICoreWebView2Frame* sender, ICoreWebView2NavigationCompletedEventArgs* args) = 0;
};
// It comes between the start and the end of a navigation, when the new document takes the old
// one's place. A move within the same document, such as to a fragment or by history.pushState,
// does not raise it, so it is the event that tells a new document from a mere change of address.
struct ICoreWebView2ContentLoadingEventHandler : IUnknown {
  APPHUELLE_WV2_METHOD(Invoke)
  (ICoreWebView2* sender, ICoreWebView2ContentLoadingEventArgs* args) = 0;
};
struct ICoreWebView2FrameContentLoadingEventHandler : IUnknown {
  APPHUELLE_WV2_METHOD(Invoke)
  (ICoreWebView2Frame* sender, ICoreWebView2ContentLoadingEventArgs* args) = 0;
};

// --- Environment and its options ------------------------------------------------------

struct ICoreWebView2Environment : IUnknown {
  // IUnknown fills slots 0 to 2, so this is slot 3. The HRESULT returned here only tells whether
  // the request was accepted; the controller, or the reason it could not be made, comes to the
  // handler later.
  APPHUELLE_WV2_METHOD(CreateCoreWebView2Controller)
  (HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
  // A method has to stay in its place even when nothing calls it. Without this one,
  // get_BrowserVersionString would move from slot 5 to slot 4, and a call to it would run a
  // different engine method with the wrong arguments.
  APPHUELLE_WV2_METHOD(CreateWebResourceResponse)
  (IStream* content, int statusCode, LPCWSTR reasonPhrase, LPCWSTR headers,
   ICoreWebView2WebResourceResponse** response) = 0;
  // A string returned through LPWSTR* belongs to the caller, who frees it with CoTaskMemFree. This
  // holds for the string getters of the engine's other interfaces below as well.
  APPHUELLE_WV2_METHOD(get_BrowserVersionString)(LPWSTR* versionInfo) = 0;
  // The add call fills in the token through a pointer and the matching remove call takes it by
  // value. The engine holds a reference to the handler in between, so an object that the handler
  // points to must outlive the registration or be guarded.
  APPHUELLE_WV2_METHOD(add_NewBrowserVersionAvailable)
  (ICoreWebView2NewBrowserVersionAvailableEventHandler* eventHandler,
   EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_NewBrowserVersionAvailable)(EventRegistrationToken token) = 0;
};

// Implemented by the application, not by the engine.
struct ICoreWebView2EnvironmentOptions : IUnknown {
  APPHUELLE_WV2_METHOD(get_AdditionalBrowserArguments)(LPWSTR* value) = 0;
  APPHUELLE_WV2_METHOD(put_AdditionalBrowserArguments)(LPCWSTR value) = 0;
  APPHUELLE_WV2_METHOD(get_Language)(LPWSTR* value) = 0;
  APPHUELLE_WV2_METHOD(put_Language)(LPCWSTR value) = 0;
  // The runtime version the application needs at least; an installed runtime older than this is
  // not accepted when the environment is created.
  APPHUELLE_WV2_METHOD(get_TargetCompatibleBrowserVersion)(LPWSTR* value) = 0;
  APPHUELLE_WV2_METHOD(put_TargetCompatibleBrowserVersion)(LPCWSTR value) = 0;
  APPHUELLE_WV2_METHOD(get_AllowSingleSignOnUsingOSPrimaryAccount)(BOOL* allow) = 0;
  APPHUELLE_WV2_METHOD(put_AllowSingleSignOnUsingOSPrimaryAccount)(BOOL allow) = 0;
};

// --- Controller -----------------------------------------------------------------------

struct ICoreWebView2Controller : IUnknown {
  APPHUELLE_WV2_METHOD(get_IsVisible)(BOOL* isVisible) = 0;
  APPHUELLE_WV2_METHOD(put_IsVisible)(BOOL isVisible) = 0;
  APPHUELLE_WV2_METHOD(get_Bounds)(RECT* bounds) = 0;
  // The rectangle is relative to the parent's client area and is passed by value. Its right and
  // bottom edges lie just outside it, so a client area of 800 by 600 is filled by {0, 0, 800,
  // 600}. The engine does not follow the parent's size by itself.
  APPHUELLE_WV2_METHOD(put_Bounds)(RECT bounds) = 0;
  APPHUELLE_WV2_METHOD(get_ZoomFactor)(double* zoomFactor) = 0;
  // A factor, not a percentage: 1.25 shows the page at 125%.
  APPHUELLE_WV2_METHOD(put_ZoomFactor)(double zoomFactor) = 0;
  APPHUELLE_WV2_METHOD(add_ZoomFactorChanged)
  (ICoreWebView2ZoomFactorChangedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_ZoomFactorChanged)(EventRegistrationToken token) = 0;
  // Changes both in one step, so the page is laid out once and not first for the new size and then
  // for the new zoom.
  APPHUELLE_WV2_METHOD(SetBoundsAndZoomFactor)(RECT bounds, double zoomFactor) = 0;
  APPHUELLE_WV2_METHOD(MoveFocus)(COREWEBVIEW2_MOVE_FOCUS_REASON reason) = 0;
  APPHUELLE_WV2_METHOD(add_MoveFocusRequested)
  (ICoreWebView2MoveFocusRequestedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_MoveFocusRequested)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(add_GotFocus)
  (ICoreWebView2FocusChangedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_GotFocus)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(add_LostFocus)
  (ICoreWebView2FocusChangedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_LostFocus)(EventRegistrationToken token) = 0;
  // Registered on the controller, not on the view. It is raised for keys held with Ctrl or Alt and
  // for keys that give no character, such as F5; plain typing goes to the page without it. The
  // engine waits for the handler to return, so long work there holds up input.
  APPHUELLE_WV2_METHOD(add_AcceleratorKeyPressed)
  (ICoreWebView2AcceleratorKeyPressedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_AcceleratorKeyPressed)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(get_ParentWindow)(HWND* parentWindow) = 0;
  APPHUELLE_WV2_METHOD(put_ParentWindow)(HWND parentWindow) = 0;
  // When only the parent window moves, the bounds inside it stay the same and the engine learns
  // nothing from put_Bounds. This call tells it, so that things placed in screen coordinates, such
  // as accessibility data, follow the window.
  APPHUELLE_WV2_METHOD(NotifyParentWindowPositionChanged)() = 0;
  // Ends the web view and drops its references to event handlers, which breaks reference circles
  // between them and the host. Calls made on the controller or its view afterwards fail.
  APPHUELLE_WV2_METHOD(Close)() = 0;
  APPHUELLE_WV2_METHOD(get_CoreWebView2)(ICoreWebView2** coreWebView2) = 0;
};

// --- The web view and its levels ------------------------------------------------------

struct ICoreWebView2 : IUnknown {
  // The object returned is the view's own, so a change made through it applies to the view.
  // Several settings take effect only with the next navigation, and therefore have to be set
  // before the first one.
  APPHUELLE_WV2_METHOD(get_Settings)(ICoreWebView2Settings** settings) = 0;
  APPHUELLE_WV2_METHOD(get_Source)(LPWSTR* uri) = 0;
  // Returns before anything has loaded. An error in the address itself is returned here, but a
  // server that cannot be reached shows only in NavigationCompleted.
  APPHUELLE_WV2_METHOD(Navigate)(LPCWSTR uri) = 0;
  // The text may be at most 2 MB. Like Navigate it raises the usual navigation events, so a host
  // that must tell its own page from the site has to remember that it made this call.
  APPHUELLE_WV2_METHOD(NavigateToString)(LPCWSTR htmlContent) = 0;
  APPHUELLE_WV2_METHOD(add_NavigationStarting)
  (ICoreWebView2NavigationStartingEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_NavigationStarting)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(add_ContentLoading)
  (ICoreWebView2ContentLoadingEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_ContentLoading)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(add_SourceChanged)
  (ICoreWebView2SourceChangedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_SourceChanged)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(add_HistoryChanged)
  (ICoreWebView2HistoryChangedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_HistoryChanged)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(add_NavigationCompleted)
  (ICoreWebView2NavigationCompletedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_NavigationCompleted)(EventRegistrationToken token) = 0;
  // This reports frames through the view's own handler type, with the view as sender, so it does
  // not say which frame is meant. The events of ICoreWebView2Frame2 do.
  APPHUELLE_WV2_METHOD(add_FrameNavigationStarting)
  (ICoreWebView2NavigationStartingEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_FrameNavigationStarting)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(add_FrameNavigationCompleted)
  (ICoreWebView2NavigationCompletedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_FrameNavigationCompleted)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(add_ScriptDialogOpening)
  (ICoreWebView2ScriptDialogOpeningEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_ScriptDialogOpening)(EventRegistrationToken token) = 0;
  // If the handler leaves the state at its default, the engine decides, usually by asking the
  // user. A host that wants no prompt has to set allow or deny.
  APPHUELLE_WV2_METHOD(add_PermissionRequested)
  (ICoreWebView2PermissionRequestedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_PermissionRequested)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(add_ProcessFailed)
  (ICoreWebView2ProcessFailedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_ProcessFailed)(EventRegistrationToken token) = 0;
  // The script runs in every new document, frames included, before the document's own scripts. It
  // does not run in a document that is already loaded.
  APPHUELLE_WV2_METHOD(AddScriptToExecuteOnDocumentCreated)
  (LPCWSTR javaScript,
   ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) = 0;
  APPHUELLE_WV2_METHOD(RemoveScriptToExecuteOnDocumentCreated)(LPCWSTR id) = 0;
  APPHUELLE_WV2_METHOD(ExecuteScript)
  (LPCWSTR javaScript, ICoreWebView2ExecuteScriptCompletedHandler* handler) = 0;
  APPHUELLE_WV2_METHOD(CapturePreview)
  (COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT imageFormat, IStream* imageStream,
   ICoreWebView2CapturePreviewCompletedHandler* handler) = 0;
  APPHUELLE_WV2_METHOD(Reload)() = 0;
  // The text must be valid JSON, and the page receives the parsed value: {"a":1} arrives as an
  // object with the property a. Delivery is asynchronous, and a message is dropped when a
  // navigation comes first, which is why WebView holds back replies while one is under way.
  APPHUELLE_WV2_METHOD(PostWebMessageAsJson)(LPCWSTR webMessageAsJson) = 0;
  // Here the page receives a plain string: the same {"a":1} arrives as a text of 7 characters that
  // it would have to parse itself.
  APPHUELLE_WV2_METHOD(PostWebMessageAsString)(LPCWSTR webMessageAsString) = 0;
  APPHUELLE_WV2_METHOD(add_WebMessageReceived)
  (ICoreWebView2WebMessageReceivedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_WebMessageReceived)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(CallDevToolsProtocolMethod)
  (LPCWSTR methodName, LPCWSTR parametersAsJson,
   ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) = 0;
  APPHUELLE_WV2_METHOD(get_BrowserProcessId)(UINT32* value) = 0;
  // History can be empty in either direction, so the answer is read before GoBack or GoForward is
  // called.
  APPHUELLE_WV2_METHOD(get_CanGoBack)(BOOL* canGoBack) = 0;
  APPHUELLE_WV2_METHOD(get_CanGoForward)(BOOL* canGoForward) = 0;
  APPHUELLE_WV2_METHOD(GoBack)() = 0;
  APPHUELLE_WV2_METHOD(GoForward)() = 0;
  APPHUELLE_WV2_METHOD(GetDevToolsProtocolEventReceiver)
  (LPCWSTR eventName, ICoreWebView2DevToolsProtocolEventReceiver** receiver) = 0;
  APPHUELLE_WV2_METHOD(Stop)() = 0;
  // Without a handler that marks the request as handled, the engine opens a bare popup window of
  // its own, which the host does not control.
  APPHUELLE_WV2_METHOD(add_NewWindowRequested)
  (ICoreWebView2NewWindowRequestedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_NewWindowRequested)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(add_DocumentTitleChanged)
  (ICoreWebView2DocumentTitleChangedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_DocumentTitleChanged)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(get_DocumentTitle)(LPWSTR* title) = 0;
  APPHUELLE_WV2_METHOD(AddHostObjectToScript)(LPCWSTR name, VARIANT* object) = 0;
  APPHUELLE_WV2_METHOD(RemoveHostObjectFromScript)(LPCWSTR name) = 0;
  APPHUELLE_WV2_METHOD(OpenDevToolsWindow)() = 0;
  // The engine only enlarges the element to the view's bounds. To cover the screen the host has to
  // enlarge its own window, and it learns the direction of the change from
  // get_ContainsFullScreenElement.
  APPHUELLE_WV2_METHOD(add_ContainsFullScreenElementChanged)
  (ICoreWebView2ContainsFullScreenElementChangedEventHandler* handler,
   EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_ContainsFullScreenElementChanged)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(get_ContainsFullScreenElement)(BOOL* containsFullScreenElement) = 0;
  APPHUELLE_WV2_METHOD(add_WebResourceRequested)
  (ICoreWebView2WebResourceRequestedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_WebResourceRequested)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(AddWebResourceRequestedFilter)
  (const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) = 0;
  APPHUELLE_WV2_METHOD(RemoveWebResourceRequestedFilter)
  (const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) = 0;
  APPHUELLE_WV2_METHOD(add_WindowCloseRequested)
  (ICoreWebView2WindowCloseRequestedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_WindowCloseRequested)(EventRegistrationToken token) = 0;
};

// Each level derives from the one before, so its methods follow in the same table: this one starts
// at slot 61, right after the 61 slots of ICoreWebView2.
struct ICoreWebView2_2 : ICoreWebView2 {
  APPHUELLE_WV2_METHOD(add_WebResourceResponseReceived)
  (ICoreWebView2WebResourceResponseReceivedEventHandler* handler,
   EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_WebResourceResponseReceived)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(NavigateWithWebResourceRequest)
  (ICoreWebView2WebResourceRequest* request) = 0;
  APPHUELLE_WV2_METHOD(add_DOMContentLoaded)
  (ICoreWebView2DOMContentLoadedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_DOMContentLoaded)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(get_CookieManager)(ICoreWebView2CookieManager** cookieManager) = 0;
  APPHUELLE_WV2_METHOD(get_Environment)(ICoreWebView2Environment** environment) = 0;
};

// It adds slots 68 to 72 and has to be complete, since the fourth level begins behind it.
struct ICoreWebView2_3 : ICoreWebView2_2 {
  APPHUELLE_WV2_METHOD(TrySuspend)(ICoreWebView2TrySuspendCompletedHandler* handler) = 0;
  APPHUELLE_WV2_METHOD(Resume)() = 0;
  APPHUELLE_WV2_METHOD(get_IsSuspended)(BOOL* isSuspended) = 0;
  APPHUELLE_WV2_METHOD(SetVirtualHostNameToFolderMapping)
  (LPCWSTR hostName, LPCWSTR folderPath, COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND accessKind) = 0;
  APPHUELLE_WV2_METHOD(ClearVirtualHostNameToFolderMapping)(LPCWSTR hostName) = 0;
};

// The level that adds frames and downloads.
struct ICoreWebView2_4 : ICoreWebView2_3 {
  // This is slot 73: 3 of IUnknown, 58 of the first level, 7 of the second and 5 of the third. It
  // can be called only through a pointer got by QueryInterface for this level; casting an older
  // view's pointer would call past the end of its table.
  APPHUELLE_WV2_METHOD(add_FrameCreated)
  (ICoreWebView2FrameCreatedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_FrameCreated)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(add_DownloadStarting)
  (ICoreWebView2DownloadStartingEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_DownloadStarting)(EventRegistrationToken token) = 0;
};

// --- Settings -------------------------------------------------------------------------

struct ICoreWebView2Settings : IUnknown {
  APPHUELLE_WV2_METHOD(get_IsScriptEnabled)(BOOL* value) = 0;
  APPHUELLE_WV2_METHOD(put_IsScriptEnabled)(BOOL value) = 0;
  APPHUELLE_WV2_METHOD(get_IsWebMessageEnabled)(BOOL* value) = 0;
  // Switches messages on or off for the page; with it off, postMessage from the page does not
  // reach WebMessageReceived.
  APPHUELLE_WV2_METHOD(put_IsWebMessageEnabled)(BOOL value) = 0;
  APPHUELLE_WV2_METHOD(get_AreDefaultScriptDialogsEnabled)(BOOL* value) = 0;
  APPHUELLE_WV2_METHOD(put_AreDefaultScriptDialogsEnabled)(BOOL value) = 0;
  APPHUELLE_WV2_METHOD(get_IsStatusBarEnabled)(BOOL* value) = 0;
  APPHUELLE_WV2_METHOD(put_IsStatusBarEnabled)(BOOL value) = 0;
  APPHUELLE_WV2_METHOD(get_AreDevToolsEnabled)(BOOL* value) = 0;
  APPHUELLE_WV2_METHOD(put_AreDevToolsEnabled)(BOOL value) = 0;
  APPHUELLE_WV2_METHOD(get_AreDefaultContextMenusEnabled)(BOOL* value) = 0;
  APPHUELLE_WV2_METHOD(put_AreDefaultContextMenusEnabled)(BOOL value) = 0;
  APPHUELLE_WV2_METHOD(get_AreHostObjectsAllowed)(BOOL* value) = 0;
  APPHUELLE_WV2_METHOD(put_AreHostObjectsAllowed)(BOOL value) = 0;
  APPHUELLE_WV2_METHOD(get_IsZoomControlEnabled)(BOOL* value) = 0;
  // This governs only the user's zoom by keys and wheel. put_ZoomFactor works either way.
  APPHUELLE_WV2_METHOD(put_IsZoomControlEnabled)(BOOL value) = 0;
  APPHUELLE_WV2_METHOD(get_IsBuiltInErrorPageEnabled)(BOOL* value) = 0;
  // With the engine's page off, a failed navigation leaves the view blank, so the host has to show
  // something itself.
  APPHUELLE_WV2_METHOD(put_IsBuiltInErrorPageEnabled)(BOOL value) = 0;
};

// Reached with QueryInterface from the object that get_Settings returns. On a runtime without this
// level the user agent stays the engine's own.
struct ICoreWebView2Settings2 : ICoreWebView2Settings {
  APPHUELLE_WV2_METHOD(get_UserAgent)(LPWSTR* userAgent) = 0;
  APPHUELLE_WV2_METHOD(put_UserAgent)(LPCWSTR userAgent) = 0;
};

// --- Event arguments (implemented by the engine) --------------------------------------

struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
  // The address of the document that sent the message, supplied by the engine. It does not come
  // from the message, so a page cannot write it there itself.
  APPHUELLE_WV2_METHOD(get_Source)(LPWSTR* source) = 0;
  APPHUELLE_WV2_METHOD(get_WebMessageAsJson)(LPWSTR* webMessageAsJson) = 0;
  // Fails unless the page posted a string, whereas get_WebMessageAsJson works for other values
  // too. For the posted string hi this gives hi, and the JSON form gives "hi" with the quotes, 4
  // characters.
  APPHUELLE_WV2_METHOD(TryGetWebMessageAsString)(LPWSTR* webMessageAsString) = 0;
};

// Position and size are each valid only if their Has method says so. Reading them without that
// check cannot tell a requested 0 from no request at all.
struct ICoreWebView2WindowFeatures : IUnknown {
  APPHUELLE_WV2_METHOD(get_HasPosition)(BOOL* value) = 0;
  APPHUELLE_WV2_METHOD(get_HasSize)(BOOL* value) = 0;
  APPHUELLE_WV2_METHOD(get_Left)(UINT32* value) = 0;
  APPHUELLE_WV2_METHOD(get_Top)(UINT32* value) = 0;
  // Height comes before Width here, unlike the usual order. Both have the same signature, so
  // swapping the two lines would still compile and would silently exchange the values.
  APPHUELLE_WV2_METHOD(get_Height)(UINT32* value) = 0;
  APPHUELLE_WV2_METHOD(get_Width)(UINT32* value) = 0;
  APPHUELLE_WV2_METHOD(get_ShouldDisplayMenuBar)(BOOL* value) = 0;
  APPHUELLE_WV2_METHOD(get_ShouldDisplayStatus)(BOOL* value) = 0;
  APPHUELLE_WV2_METHOD(get_ShouldDisplayToolbar)(BOOL* value) = 0;
  APPHUELLE_WV2_METHOD(get_ShouldDisplayScrollBars)(BOOL* value) = 0;
};

// NOTE: put_NewWindow comes before get_NewWindow, and put_Handled before get_Handled.
struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
  APPHUELLE_WV2_METHOD(get_Uri)(LPWSTR* uri) = 0;
  // Gives the engine another web view to open the page in, and so keeps the link between the
  // opener and its new window. It must belong to the same environment.
  APPHUELLE_WV2_METHOD(put_NewWindow)(ICoreWebView2* newWindow) = 0;
  APPHUELLE_WV2_METHOD(get_NewWindow)(ICoreWebView2** newWindow) = 0;
  // TRUE without a new window set means that the engine opens none, and the host does with the
  // address what it likes.
  APPHUELLE_WV2_METHOD(put_Handled)(BOOL handled) = 0;
  APPHUELLE_WV2_METHOD(get_Handled)(BOOL* handled) = 0;
  APPHUELLE_WV2_METHOD(get_IsUserInitiated)(BOOL* isUserInitiated) = 0;
  // Needed only when the answer comes after the handler has returned. An event answered inside
  // Invoke needs no deferral.
  APPHUELLE_WV2_METHOD(GetDeferral)(ICoreWebView2Deferral** deferral) = 0;
  APPHUELLE_WV2_METHOD(get_WindowFeatures)(ICoreWebView2WindowFeatures** value) = 0;
};

struct ICoreWebView2AcceleratorKeyPressedEventArgs : IUnknown {
  APPHUELLE_WV2_METHOD(get_KeyEventKind)(COREWEBVIEW2_KEY_EVENT_KIND* keyEventKind) = 0;
  APPHUELLE_WV2_METHOD(get_VirtualKey)(UINT* virtualKey) = 0;
  // A 32-bit INT, although LPARAM has 64 bits on x64. On key-up bit 31 is set, so the value is
  // negative and widening it fills the upper half with ones; test single bits and do not compare
  // the whole number.
  APPHUELLE_WV2_METHOD(get_KeyEventLParam)(INT* lParam) = 0;
  APPHUELLE_WV2_METHOD(get_PhysicalKeyStatus)(COREWEBVIEW2_PHYSICAL_KEY_STATUS* status) = 0;
  APPHUELLE_WV2_METHOD(get_Handled)(BOOL* handled) = 0;
  // TRUE keeps the engine from acting on the key itself, so a shortcut the window has used does
  // not also run as the browser's.
  APPHUELLE_WV2_METHOD(put_Handled)(BOOL handled) = 0;
};

// --- Downloads ------------------------------------------------------------------------

struct ICoreWebView2DownloadStartingEventArgs : IUnknown {
  APPHUELLE_WV2_METHOD(get_DownloadOperation)(ICoreWebView2DownloadOperation** operation) = 0;
  APPHUELLE_WV2_METHOD(get_Cancel)(BOOL* cancel) = 0;
  APPHUELLE_WV2_METHOD(put_Cancel)(BOOL cancel) = 0;
  // The path holds the engine's own choice until put_ResultFilePath changes it. The new one has to
  // be a full path including the file name, not just a folder.
  APPHUELLE_WV2_METHOD(get_ResultFilePath)(LPWSTR* resultFilePath) = 0;
  APPHUELLE_WV2_METHOD(put_ResultFilePath)(LPCWSTR resultFilePath) = 0;
  APPHUELLE_WV2_METHOD(get_Handled)(BOOL* handled) = 0;
  // TRUE hides the engine's own download dialog; the download itself goes on. Stopping it takes
  // put_Cancel.
  APPHUELLE_WV2_METHOD(put_Handled)(BOOL handled) = 0;
  APPHUELLE_WV2_METHOD(GetDeferral)(ICoreWebView2Deferral** deferral) = 0;
};

// --- Permission requests and full screen -----------------------------------------------

enum COREWEBVIEW2_PERMISSION_KIND : std::int32_t {
  COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION = 0,
  COREWEBVIEW2_PERMISSION_KIND_MICROPHONE = 1,
  COREWEBVIEW2_PERMISSION_KIND_CAMERA = 2,
  COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION = 3,
  COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS = 4,
  COREWEBVIEW2_PERMISSION_KIND_OTHER_SENSORS = 5,
  COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ = 6,
  COREWEBVIEW2_PERMISSION_KIND_MULTIPLE_AUTOMATIC_DOWNLOADS = 7,
  COREWEBVIEW2_PERMISSION_KIND_FILE_READ_WRITE = 8,
  COREWEBVIEW2_PERMISSION_KIND_AUTOPLAY = 9,
  COREWEBVIEW2_PERMISSION_KIND_LOCAL_FONTS = 10,
  COREWEBVIEW2_PERMISSION_KIND_MIDI_SYSTEM_EXCLUSIVE_MESSAGES = 11,
  COREWEBVIEW2_PERMISSION_KIND_WINDOW_MANAGEMENT = 12,
};
// DEFAULT is not a refusal: it leaves the decision to the engine, so a host that means no has to
// set DENY.
enum COREWEBVIEW2_PERMISSION_STATE : std::int32_t {
  COREWEBVIEW2_PERMISSION_STATE_DEFAULT = 0,
  COREWEBVIEW2_PERMISSION_STATE_ALLOW = 1,
  COREWEBVIEW2_PERMISSION_STATE_DENY = 2,
};

struct ICoreWebView2PermissionRequestedEventArgs : IUnknown {
  APPHUELLE_WV2_METHOD(get_Uri)(LPWSTR* uri) = 0;
  APPHUELLE_WV2_METHOD(get_PermissionKind)(COREWEBVIEW2_PERMISSION_KIND* kind) = 0;
  APPHUELLE_WV2_METHOD(get_IsUserInitiated)(BOOL* isUserInitiated) = 0;
  APPHUELLE_WV2_METHOD(get_State)(COREWEBVIEW2_PERMISSION_STATE* state) = 0;
  APPHUELLE_WV2_METHOD(put_State)(COREWEBVIEW2_PERMISSION_STATE state) = 0;
  APPHUELLE_WV2_METHOD(GetDeferral)(ICoreWebView2Deferral** deferral) = 0;
};
struct ICoreWebView2PermissionRequestedEventArgs2 : ICoreWebView2PermissionRequestedEventArgs {
  APPHUELLE_WV2_METHOD(get_Handled)(BOOL* handled) = 0;
  // A request from a frame can be raised on the frame first and then on the view; TRUE stops it
  // from going on to the view.
  APPHUELLE_WV2_METHOD(put_Handled)(BOOL handled) = 0;
};
// The level that can keep an answer out of the profile.
struct ICoreWebView2PermissionRequestedEventArgs3 : ICoreWebView2PermissionRequestedEventArgs2 {
  APPHUELLE_WV2_METHOD(get_SavesInProfile)(BOOL* value) = 0;
  // By default the answer is stored in the profile and the engine may not ask again. With FALSE it
  // counts for this request only, so the host's current rule is asked the next time. An older
  // runtime lacks this level, and its answers may be kept.
  APPHUELLE_WV2_METHOD(put_SavesInProfile)(BOOL value) = 0;
};
struct ICoreWebView2PermissionRequestedEventHandler : IUnknown {
  APPHUELLE_WV2_METHOD(Invoke)
  (ICoreWebView2* sender, ICoreWebView2PermissionRequestedEventArgs* args) = 0;
};
// Again the arguments are empty: the handler asks the sender with get_ContainsFullScreenElement.
struct ICoreWebView2ContainsFullScreenElementChangedEventHandler : IUnknown {
  APPHUELLE_WV2_METHOD(Invoke)(ICoreWebView2* sender, IUnknown* args) = 0;
};

// One object stands for one download from start to end, and it outlasts the starting event.
// Whoever follows the download keeps a reference to it and removes its own handlers when it has
// ended.
struct ICoreWebView2DownloadOperation : IUnknown {
  APPHUELLE_WV2_METHOD(add_BytesReceivedChanged)
  (ICoreWebView2BytesReceivedChangedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_BytesReceivedChanged)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(add_EstimatedEndTimeChanged)
  (ICoreWebView2EstimatedEndTimeChangedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_EstimatedEndTimeChanged)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(add_StateChanged)
  (ICoreWebView2StateChangedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_StateChanged)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(get_Uri)(LPWSTR* uri) = 0;
  APPHUELLE_WV2_METHOD(get_ContentDisposition)(LPWSTR* contentDisposition) = 0;
  APPHUELLE_WV2_METHOD(get_MimeType)(LPWSTR* mimeType) = 0;
  // Signed 64-bit, both for files over 4 GB and because -1 stands for an unknown size. A progress
  // share has to rule out -1 and 0 before dividing by it.
  APPHUELLE_WV2_METHOD(get_TotalBytesToReceive)(INT64* totalBytesToReceive) = 0;
  APPHUELLE_WV2_METHOD(get_BytesReceived)(INT64* bytesReceived) = 0;
  APPHUELLE_WV2_METHOD(get_EstimatedEndTime)(LPWSTR* estimatedEndTime) = 0;
  APPHUELLE_WV2_METHOD(get_ResultFilePath)(LPWSTR* resultFilePath) = 0;
  APPHUELLE_WV2_METHOD(get_State)(COREWEBVIEW2_DOWNLOAD_STATE* downloadState) = 0;
  // Useful only once the state is INTERRUPTED, where it separates, for example, a cancelled
  // download from a broken connection.
  APPHUELLE_WV2_METHOD(get_InterruptReason)
  (COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON* interruptReason) = 0;
  APPHUELLE_WV2_METHOD(Cancel)() = 0;
  APPHUELLE_WV2_METHOD(Pause)() = 0;
  APPHUELLE_WV2_METHOD(Resume)() = 0;
  APPHUELLE_WV2_METHOD(get_CanResume)(BOOL* canResume) = 0;
};

// --- Navigations ----------------------------------------------------------------------

struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
  APPHUELLE_WV2_METHOD(get_Uri)(LPWSTR* uri) = 0;
  APPHUELLE_WV2_METHOD(get_IsUserInitiated)(BOOL* isUserInitiated) = 0;
  // A redirect raises NavigationStarting again with the same navigation id and the new address.
  // Records kept by id must therefore overwrite the old entry and not count a second navigation.
  APPHUELLE_WV2_METHOD(get_IsRedirected)(BOOL* isRedirected) = 0;
  APPHUELLE_WV2_METHOD(get_RequestHeaders)(ICoreWebView2HttpRequestHeaders** requestHeaders) = 0;
  APPHUELLE_WV2_METHOD(get_Cancel)(BOOL* cancel) = 0;
  // Setting this stops the navigation before the document changes, so the present page stays. The
  // completed event still follows, as a failure.
  APPHUELLE_WV2_METHOD(put_Cancel)(BOOL cancel) = 0;
  APPHUELLE_WV2_METHOD(get_NavigationId)(UINT64* navigationId) = 0;
};

struct ICoreWebView2NavigationCompletedEventArgs : IUnknown {
  // FALSE does not by itself mean a network fault, since a stopped or cancelled load ends this way
  // too; get_WebErrorStatus tells more.
  APPHUELLE_WV2_METHOD(get_IsSuccess)(BOOL* isSuccess) = 0;
  APPHUELLE_WV2_METHOD(get_WebErrorStatus)(COREWEBVIEW2_WEB_ERROR_STATUS* webErrorStatus) = 0;
  APPHUELLE_WV2_METHOD(get_NavigationId)(UINT64* navigationId) = 0;
};

// The older arguments know only success and the engine's status. QueryInterface for this level
// fails on a runtime without it, and the HTTP status then has to be treated as unknown.
struct ICoreWebView2NavigationCompletedEventArgs2 : ICoreWebView2NavigationCompletedEventArgs {
  APPHUELLE_WV2_METHOD(get_HttpStatusCode)(int* http_status_code) = 0;
};

struct ICoreWebView2FrameInfoCollection;
struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
  APPHUELLE_WV2_METHOD(get_ProcessFailedKind)(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) = 0;
};

// The handler receives the base type and has to ask for this level. If that fails, the kind is
// still there and only the further details are absent.
struct ICoreWebView2ProcessFailedEventArgs2 : ICoreWebView2ProcessFailedEventArgs {
  APPHUELLE_WV2_METHOD(get_Reason)(COREWEBVIEW2_PROCESS_FAILED_REASON* reason) = 0;
  APPHUELLE_WV2_METHOD(get_ExitCode)(int* exitCode) = 0;
  APPHUELLE_WV2_METHOD(get_ProcessDescription)(LPWSTR* processDescription) = 0;
  APPHUELLE_WV2_METHOD(get_FrameInfosForFailedProcess)
  (ICoreWebView2FrameInfoCollection** frames) = 0;
};

struct ICoreWebView2ContentLoadingEventArgs : IUnknown {
  // TRUE when the document that arrives is the engine's error page and not the one asked for.
  APPHUELLE_WV2_METHOD(get_IsErrorPage)(BOOL* isErrorPage) = 0;
  APPHUELLE_WV2_METHOD(get_NavigationId)(UINT64* navigationId) = 0;
};

// --- Frames ---------------------------------------------------------------------------

struct ICoreWebView2FrameCreatedEventArgs : IUnknown {
  APPHUELLE_WV2_METHOD(get_Frame)(ICoreWebView2Frame** frame) = 0;
};

// The first frame level has only the name, host objects and the end of the frame. Messages and
// navigations need ICoreWebView2Frame2, which is what WebView stores for each frame.
struct ICoreWebView2Frame : IUnknown {
  APPHUELLE_WV2_METHOD(get_Name)(LPWSTR* name) = 0;
  APPHUELLE_WV2_METHOD(add_NameChanged)
  (ICoreWebView2FrameNameChangedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_NameChanged)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(AddHostObjectToScriptWithOrigins)
  (LPCWSTR name, VARIANT* object, UINT32 originsCount, LPCWSTR* origins) = 0;
  APPHUELLE_WV2_METHOD(RemoveHostObjectFromScript)(LPCWSTR name) = 0;
  APPHUELLE_WV2_METHOD(add_Destroyed)
  (ICoreWebView2FrameDestroyedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_Destroyed)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(IsDestroyed)(BOOL* destroyed) = 0;
};

// Repeats for one frame what ICoreWebView2 offers for the top document, but in its own slot order:
// ContentLoading and NavigationCompleted sit next to each other here and not in the view. Slots
// can't be copied from one to the other.
struct ICoreWebView2Frame2 : ICoreWebView2Frame {
  APPHUELLE_WV2_METHOD(add_NavigationStarting)
  (ICoreWebView2FrameNavigationStartingEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_NavigationStarting)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(add_ContentLoading)
  (ICoreWebView2FrameContentLoadingEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_ContentLoading)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(add_NavigationCompleted)
  (ICoreWebView2FrameNavigationCompletedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_NavigationCompleted)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(add_DOMContentLoaded)
  (ICoreWebView2FrameDOMContentLoadedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_DOMContentLoaded)(EventRegistrationToken token) = 0;
  APPHUELLE_WV2_METHOD(ExecuteScript)
  (LPCWSTR javaScript, ICoreWebView2ExecuteScriptCompletedHandler* handler) = 0;
  // Reaches the document in this frame only; the view's method of the same name reaches the top
  // document. A reply sent through the wrong one would go to a page that did not ask.
  APPHUELLE_WV2_METHOD(PostWebMessageAsJson)(LPCWSTR webMessageAsJson) = 0;
  APPHUELLE_WV2_METHOD(PostWebMessageAsString)(LPCWSTR webMessageAsString) = 0;
  APPHUELLE_WV2_METHOD(add_WebMessageReceived)
  (ICoreWebView2FrameWebMessageReceivedEventHandler* handler, EventRegistrationToken* token) = 0;
  APPHUELLE_WV2_METHOD(remove_WebMessageReceived)(EventRegistrationToken token) = 0;
};

#undef APPHUELLE_WV2_METHOD

// Loader exports (WebView2Loader.dll).
using CreateCoreWebView2EnvironmentWithOptionsFunction = HRESULT(STDAPICALLTYPE*)(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder,
    ICoreWebView2EnvironmentOptions* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler);
using GetAvailableCoreWebView2BrowserVersionStringFunction =
    HRESULT(STDAPICALLTYPE*)(PCWSTR browserExecutableFolder, LPWSTR* versionInfo);

// clang-format off
__CRT_UUID_DECL(ICoreWebView2PermissionRequestedEventArgs, 0x973ae2ef, 0xff18, 0x4894, 0x8f, 0xb2, 0x3c, 0x75, 0x8f, 0x04, 0x68, 0x10)
__CRT_UUID_DECL(ICoreWebView2PermissionRequestedEventArgs2, 0x74d7127f, 0x9de6, 0x4200, 0x87, 0x34, 0x42, 0xd6, 0xfb, 0x4f, 0xf7, 0x41)
__CRT_UUID_DECL(ICoreWebView2PermissionRequestedEventArgs3, 0xe61670bc, 0x3dce, 0x4177, 0x86, 0xd2, 0xc6, 0x29, 0xae, 0x3c, 0xb6, 0xac)
__CRT_UUID_DECL(ICoreWebView2PermissionRequestedEventHandler, 0x15e1c6a3, 0xc72a, 0x4df3, 0x91, 0xd7, 0xd0, 0x97, 0xfb, 0xec, 0x6b, 0xfd)
__CRT_UUID_DECL(ICoreWebView2ContainsFullScreenElementChangedEventHandler, 0xe45d98b1, 0xafef, 0x45be, 0x8b, 0xaf, 0x6c, 0x77, 0x28, 0x86, 0x7f, 0x73)
__CRT_UUID_DECL(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, 0x4e8a3389, 0xc9d8, 0x4bd2, 0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d)
__CRT_UUID_DECL(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, 0x6c4819f3, 0xc9b7, 0x4260, 0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c)
__CRT_UUID_DECL(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, 0xb99369f3, 0x9b11, 0x47b5, 0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17)
__CRT_UUID_DECL(ICoreWebView2WebMessageReceivedEventHandler, 0x57213f19, 0x00e6, 0x49fa, 0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2)
__CRT_UUID_DECL(ICoreWebView2FrameWebMessageReceivedEventHandler, 0xe371e005, 0x6d1d, 0x4517, 0x93, 0x4b, 0xa8, 0xf1, 0x62, 0x9c, 0x62, 0xa5)
__CRT_UUID_DECL(ICoreWebView2NewWindowRequestedEventHandler, 0xd4c185fe, 0xc81c, 0x4989, 0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51)
__CRT_UUID_DECL(ICoreWebView2AcceleratorKeyPressedEventHandler, 0xb29c7e28, 0xfa79, 0x41a8, 0x8e, 0x44, 0x65, 0x81, 0x1c, 0x76, 0xdc, 0xb2)
__CRT_UUID_DECL(ICoreWebView2ZoomFactorChangedEventHandler, 0xb52d71d6, 0xc4df, 0x4543, 0xa9, 0x0c, 0x64, 0xa3, 0xe6, 0x0f, 0x38, 0xcb)
__CRT_UUID_DECL(ICoreWebView2DownloadStartingEventHandler, 0xefedc989, 0xc396, 0x41ca, 0x83, 0xf7, 0x07, 0xf8, 0x45, 0xa5, 0x57, 0x24)
__CRT_UUID_DECL(ICoreWebView2StateChangedEventHandler, 0x81336594, 0x7ede, 0x4ba9, 0xbf, 0x71, 0xac, 0xf0, 0xa9, 0x5b, 0x58, 0xdd)
__CRT_UUID_DECL(ICoreWebView2BytesReceivedChangedEventHandler, 0x828e8ab6, 0xd94c, 0x4264, 0x9c, 0xef, 0x52, 0x17, 0x17, 0x0d, 0x62, 0x51)
__CRT_UUID_DECL(ICoreWebView2FrameCreatedEventHandler, 0x38059770, 0x9baa, 0x11eb, 0xa8, 0xb3, 0x02, 0x42, 0xac, 0x13, 0x00, 0x03)
__CRT_UUID_DECL(ICoreWebView2FrameDestroyedEventHandler, 0x59dd7b4c, 0x9baa, 0x11eb, 0xa8, 0xb3, 0x02, 0x42, 0xac, 0x13, 0x00, 0x03)
__CRT_UUID_DECL(ICoreWebView2Environment, 0xb96d755e, 0x0319, 0x4e92, 0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc)
__CRT_UUID_DECL(ICoreWebView2EnvironmentOptions, 0x2fde08a8, 0x1e9a, 0x4766, 0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5)
__CRT_UUID_DECL(ICoreWebView2Controller, 0x4d00c0d1, 0x9434, 0x4eb6, 0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f)
__CRT_UUID_DECL(ICoreWebView2, 0x76eceacb, 0x0462, 0x4d94, 0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e)
__CRT_UUID_DECL(ICoreWebView2_2, 0x9e8f0cf8, 0xe670, 0x4b5e, 0xb2, 0xbc, 0x73, 0xe0, 0x61, 0xe3, 0x18, 0x4c)
__CRT_UUID_DECL(ICoreWebView2_3, 0xa0d6df20, 0x3b92, 0x416d, 0xaa, 0x0c, 0x43, 0x7a, 0x9c, 0x72, 0x78, 0x57)
__CRT_UUID_DECL(ICoreWebView2_4, 0x20d02d59, 0x6df2, 0x42dc, 0xbd, 0x06, 0xf9, 0x8a, 0x69, 0x4b, 0x13, 0x02)
__CRT_UUID_DECL(ICoreWebView2Settings, 0xe562e4f0, 0xd7fa, 0x43ac, 0x8d, 0x71, 0xc0, 0x51, 0x50, 0x49, 0x9f, 0x00)
__CRT_UUID_DECL(ICoreWebView2Settings2, 0xee9a0f68, 0xf46c, 0x4e32, 0xac, 0x23, 0xef, 0x8c, 0xac, 0x22, 0x4d, 0x2a)
__CRT_UUID_DECL(ICoreWebView2WebMessageReceivedEventArgs, 0x0f99a40c, 0xe962, 0x4207, 0x9e, 0x92, 0xe3, 0xd5, 0x42, 0xef, 0xf8, 0x49)
__CRT_UUID_DECL(ICoreWebView2WindowFeatures, 0x5eaf559f, 0xb46e, 0x4397, 0x88, 0x60, 0xe4, 0x22, 0xf2, 0x87, 0xff, 0x1e)
__CRT_UUID_DECL(ICoreWebView2NewWindowRequestedEventArgs, 0x34acb11c, 0xfc37, 0x4418, 0x91, 0x32, 0xf9, 0xc2, 0x1d, 0x1e, 0xaf, 0xb9)
__CRT_UUID_DECL(ICoreWebView2AcceleratorKeyPressedEventArgs, 0x9f760f8a, 0xfb79, 0x42be, 0x99, 0x90, 0x7b, 0x56, 0x90, 0x0f, 0xa9, 0xc7)
__CRT_UUID_DECL(ICoreWebView2DownloadStartingEventArgs, 0xe99bbe21, 0x43e9, 0x4544, 0xa7, 0x32, 0x28, 0x27, 0x64, 0xea, 0xfa, 0x60)
__CRT_UUID_DECL(ICoreWebView2DownloadOperation, 0x3d6b6cf2, 0xafe1, 0x44c7, 0xa9, 0x95, 0xc6, 0x51, 0x17, 0x71, 0x43, 0x36)
__CRT_UUID_DECL(ICoreWebView2FrameCreatedEventArgs, 0x4d6e7b5e, 0x9baa, 0x11eb, 0xa8, 0xb3, 0x02, 0x42, 0xac, 0x13, 0x00, 0x03)
__CRT_UUID_DECL(ICoreWebView2Frame, 0xf1131a5e, 0x9ba9, 0x11eb, 0xa8, 0xb3, 0x02, 0x42, 0xac, 0x13, 0x00, 0x03)
__CRT_UUID_DECL(ICoreWebView2Frame2, 0x7a6a5834, 0xd185, 0x4dbf, 0xb6, 0x3f, 0x4a, 0x9b, 0xc4, 0x31, 0x07, 0xd4)
__CRT_UUID_DECL(ICoreWebView2NavigationStartingEventHandler, 0x9adbe429, 0xf36d, 0x432b, 0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3)
__CRT_UUID_DECL(ICoreWebView2NavigationCompletedEventHandler, 0xd33a35bf, 0x1c49, 0x4f98, 0x93, 0xab, 0x00, 0x6e, 0x05, 0x33, 0xfe, 0x1c)
__CRT_UUID_DECL(ICoreWebView2NavigationStartingEventArgs, 0x5b495469, 0xe119, 0x438a, 0x9b, 0x18, 0x76, 0x04, 0xf2, 0x5f, 0x2e, 0x49)
__CRT_UUID_DECL(ICoreWebView2NavigationCompletedEventArgs, 0x30d68b7d, 0x20d9, 0x4752, 0xa9, 0xca, 0xec, 0x84, 0x48, 0xfb, 0xb5, 0xc1)
__CRT_UUID_DECL(ICoreWebView2NavigationCompletedEventArgs2, 0xfdf8b738, 0xee1e, 0x4db2, 0xa3, 0x29, 0x8d, 0x7d, 0x7b, 0x74, 0xd7, 0x92)
__CRT_UUID_DECL(ICoreWebView2FrameNavigationStartingEventHandler, 0xe79908bf, 0x2d5d, 0x4968, 0x83, 0xdb, 0x26, 0x3f, 0xea, 0x2c, 0x1d, 0xa3)
__CRT_UUID_DECL(ICoreWebView2FrameNavigationCompletedEventHandler, 0x609302ad, 0x0e36, 0x4f9a, 0xa2, 0x10, 0x6a, 0x45, 0x27, 0x28, 0x42, 0xa9)
__CRT_UUID_DECL(ICoreWebView2ContentLoadingEventHandler, 0x364471e7, 0xf2be, 0x4910, 0xbd, 0xba, 0xd7, 0x20, 0x77, 0xd5, 0x1c, 0x4b)
__CRT_UUID_DECL(ICoreWebView2FrameContentLoadingEventHandler, 0x0d6156f2, 0xd332, 0x49a7, 0x9e, 0x03, 0x7d, 0x8f, 0x2f, 0xee, 0xee, 0x54)
__CRT_UUID_DECL(ICoreWebView2ContentLoadingEventArgs, 0x0c8a1275, 0x9b6b, 0x4901, 0x87, 0xad, 0x70, 0xdf, 0x25, 0xba, 0xfa, 0x6e)
__CRT_UUID_DECL(ICoreWebView2ProcessFailedEventHandler, 0x79e0aea4, 0x990b, 0x42d9, 0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1)
__CRT_UUID_DECL(ICoreWebView2ProcessFailedEventArgs, 0x8155a9a4, 0x1474, 0x4a86, 0x8c, 0xae, 0x15, 0x1b, 0x0f, 0xa6, 0xb8, 0xca)
__CRT_UUID_DECL(ICoreWebView2ProcessFailedEventArgs2, 0x4dab9422, 0x46fa, 0x4c3e, 0xa5, 0xd2, 0x41, 0xd2, 0x07, 0x1d, 0x36, 0x80)
// clang-format on

#endif  // APPHUELLE_WEBVIEW2_SDK
