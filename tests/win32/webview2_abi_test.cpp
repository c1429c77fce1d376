// Our WebView2 declarations against the slot numbers of the published ABI (SDK
// 1.0.2420.47). The stand-in engine shares the declarations, so a method declared in the
// wrong place would go unnoticed by every other test under Wine; here each slot the
// backend calls, and the last slot of every interface, is checked by number.
#include <gtest/gtest.h>

#include "shell/win32/webview2.h"
#include "tests/win32/abi.h"

namespace {

using com_abi::guid_text;
using com_abi::slot;

// Each check here turns a pointer to a member of an interface declaration into its vtable index
// and compares it with a fixed number; a last test compares interface ids as text. No interface
// object is created in these tests, so they exercise the declarations alone. SLOT pastes a u onto
// the number to make an unsigned literal, so that argument has to be a plain decimal such as 3,
// which becomes 3u. The method must not be overloaded, or its address would be ambiguous. Failures
// name the interface and method and let the remaining checks run.
#define SLOT(interface, method, number) \
  EXPECT_EQ(slot(&interface::method), number##u) << #interface "::" #method

// COM interfaces begin with the three IUnknown methods in slots 0 to 2, so the first method an
// interface adds directly on top of them is number 3, as CreateCoreWebView2Controller is here. A
// method left out or added further up moves everything below it by one, which is why a check on
// the final slot also guards the count of the methods before it.
TEST(WebView2Abi, EnvironmentAndController) {
  SLOT(ICoreWebView2Environment, CreateCoreWebView2Controller, 3);
  SLOT(ICoreWebView2Environment, remove_NewBrowserVersionAvailable, 7);
  SLOT(ICoreWebView2EnvironmentOptions, get_TargetCompatibleBrowserVersion, 7);
  SLOT(ICoreWebView2EnvironmentOptions, put_AllowSingleSignOnUsingOSPrimaryAccount, 10);
  SLOT(ICoreWebView2Controller, put_IsVisible, 4);
  SLOT(ICoreWebView2Controller, put_Bounds, 6);
  SLOT(ICoreWebView2Controller, MoveFocus, 12);
  SLOT(ICoreWebView2Controller, add_AcceleratorKeyPressed, 19);
  SLOT(ICoreWebView2Controller, NotifyParentWindowPositionChanged, 23);
  SLOT(ICoreWebView2Controller, Close, 24);
  SLOT(ICoreWebView2Controller, get_CoreWebView2, 25);
}

// The numbered interfaces form one inheritance chain, and numbering runs on from base to derived
// instead of restarting at 3. A method missing from ICoreWebView2 would therefore shift the slots
// of _2, _3 and _4 as well, and one mistake would show up as a run of failures, the earliest slot
// being the one nearest the cause.
TEST(WebView2Abi, WebViewLevels) {
  SLOT(ICoreWebView2, get_Settings, 3);
  SLOT(ICoreWebView2, get_Source, 4);
  SLOT(ICoreWebView2, Navigate, 5);
  SLOT(ICoreWebView2, AddScriptToExecuteOnDocumentCreated, 27);
  SLOT(ICoreWebView2, add_ContentLoading, 9);
  SLOT(ICoreWebView2, ExecuteScript, 29);
  SLOT(ICoreWebView2, PostWebMessageAsJson, 32);
  SLOT(ICoreWebView2, add_WebMessageReceived, 34);
  SLOT(ICoreWebView2, NavigateToString, 6);
  SLOT(ICoreWebView2, add_NavigationStarting, 7);
  // An event takes two neighbouring slots, the add method and then its remove method, here 15 and
  // 16. Both must be declared even if only one is called, since dropping either would pull up all
  // that follows.
  SLOT(ICoreWebView2, add_NavigationCompleted, 15);
  SLOT(ICoreWebView2, remove_NavigationCompleted, 16);
  SLOT(ICoreWebView2, Reload, 31);
  SLOT(ICoreWebView2, CallDevToolsProtocolMethod, 36);
  SLOT(ICoreWebView2, add_NewWindowRequested, 44);
  SLOT(ICoreWebView2, add_PermissionRequested, 23);
  SLOT(ICoreWebView2, add_ContainsFullScreenElementChanged, 52);
  SLOT(ICoreWebView2, get_ContainsFullScreenElement, 54);
  SLOT(ICoreWebView2, remove_WindowCloseRequested, 60);
  // The base interface ends at slot 60, so the first method of the next level is 61. With slots 3
  // to 60 that makes 58 methods in the base beyond IUnknown.
  SLOT(ICoreWebView2_2, add_WebResourceResponseReceived, 61);
  SLOT(ICoreWebView2_2, get_Environment, 67);
  SLOT(ICoreWebView2_3, TrySuspend, 68);
  SLOT(ICoreWebView2_3, ClearVirtualHostNameToFolderMapping, 72);
  // The level before ends at 72, so this one opens at 73. The pair for this event fills 73 and 74,
  // which puts the download event at 75 and 76.
  SLOT(ICoreWebView2_4, add_FrameCreated, 73);
  SLOT(ICoreWebView2_4, add_DownloadStarting, 75);
  SLOT(ICoreWebView2_4, remove_DownloadStarting, 76);
  SLOT(ICoreWebView2Settings, put_IsWebMessageEnabled, 6);
  SLOT(ICoreWebView2Settings, put_AreDefaultScriptDialogsEnabled, 8);
  SLOT(ICoreWebView2Settings, put_AreDevToolsEnabled, 12);
  SLOT(ICoreWebView2Settings, put_IsBuiltInErrorPageEnabled, 20);
  // The settings chain follows the same rule: the base ends at 20, and its extension adds the
  // getter at 21 and the setter at 22.
  SLOT(ICoreWebView2Settings2, get_UserAgent, 21);
  SLOT(ICoreWebView2Settings2, put_UserAgent, 22);
}

// Event argument objects come from the engine and are read through these slots. A shifted
// declaration still compiles, and the call would then reach a different method, perhaps with other
// parameters, so the mistake has to be caught by number.
TEST(WebView2Abi, EventArguments) {
  SLOT(ICoreWebView2WebMessageReceivedEventArgs, get_Source, 3);
  SLOT(ICoreWebView2WebMessageReceivedEventArgs, get_WebMessageAsJson, 4);
  SLOT(ICoreWebView2WebMessageReceivedEventArgs, TryGetWebMessageAsString, 5);
  SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_Uri, 3);
  // The setter comes straight after get_Uri, leaving no room for a getter before it. Reordering
  // this interface into the get-then-put order used elsewhere would break the number.
  SLOT(ICoreWebView2NewWindowRequestedEventArgs, put_NewWindow, 4);
  SLOT(ICoreWebView2NewWindowRequestedEventArgs, put_Handled, 6);
  SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_IsUserInitiated, 8);
  SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_WindowFeatures, 10);
  SLOT(ICoreWebView2WindowFeatures, get_Left, 5);
  // Height comes before width in the table. Both getters have the same signature, so swapping them
  // would compile and quietly exchange the two sizes.
  SLOT(ICoreWebView2WindowFeatures, get_Height, 7);
  SLOT(ICoreWebView2WindowFeatures, get_Width, 8);
  SLOT(ICoreWebView2WindowFeatures, get_ShouldDisplayScrollBars, 12);
  SLOT(ICoreWebView2AcceleratorKeyPressedEventArgs, get_KeyEventKind, 3);
  SLOT(ICoreWebView2AcceleratorKeyPressedEventArgs, get_KeyEventLParam, 5);
  SLOT(ICoreWebView2AcceleratorKeyPressedEventArgs, put_Handled, 8);
  SLOT(ICoreWebView2NavigationStartingEventArgs, get_Uri, 3);
  SLOT(ICoreWebView2NavigationStartingEventArgs, get_NavigationId, 9);
  SLOT(ICoreWebView2NavigationCompletedEventArgs, get_IsSuccess, 3);
  SLOT(ICoreWebView2NavigationCompletedEventArgs, get_WebErrorStatus, 4);
  SLOT(ICoreWebView2NavigationCompletedEventArgs, get_NavigationId, 5);
  // The base arguments end at slot 5, so 6 holds only while this interface derives from them;
  // derived straight from IUnknown, the method would land at 3.
  SLOT(ICoreWebView2NavigationCompletedEventArgs2, get_HttpStatusCode, 6);
  SLOT(ICoreWebView2ProcessFailedEventArgs, get_ProcessFailedKind, 3);
  // The base adds a single method at 3, so the extension starts at 4 and ends at 7.
  SLOT(ICoreWebView2ProcessFailedEventArgs2, get_Reason, 4);
  SLOT(ICoreWebView2ProcessFailedEventArgs2, get_FrameInfosForFailedProcess, 7);
  SLOT(ICoreWebView2PermissionRequestedEventArgs, get_Uri, 3);
  SLOT(ICoreWebView2PermissionRequestedEventArgs, get_PermissionKind, 4);
  SLOT(ICoreWebView2PermissionRequestedEventArgs, put_State, 7);
  SLOT(ICoreWebView2PermissionRequestedEventArgs, GetDeferral, 8);
  // Slot 8 closes the base arguments, leaving 9 and 10 to the second version and 11 and 12 to the
  // third.
  SLOT(ICoreWebView2PermissionRequestedEventArgs2, put_Handled, 10);
  SLOT(ICoreWebView2PermissionRequestedEventArgs3, put_SavesInProfile, 12);
}

TEST(WebView2Abi, DownloadsAndFrames) {
  SLOT(ICoreWebView2DownloadStartingEventArgs, get_DownloadOperation, 3);
  SLOT(ICoreWebView2DownloadStartingEventArgs, get_ResultFilePath, 6);
  SLOT(ICoreWebView2DownloadStartingEventArgs, put_ResultFilePath, 7);
  SLOT(ICoreWebView2DownloadStartingEventArgs, put_Handled, 9);
  SLOT(ICoreWebView2DownloadStartingEventArgs, GetDeferral, 10);
  SLOT(ICoreWebView2DownloadOperation, add_BytesReceivedChanged, 3);
  SLOT(ICoreWebView2DownloadOperation, remove_BytesReceivedChanged, 4);
  SLOT(ICoreWebView2DownloadOperation, add_StateChanged, 7);
  SLOT(ICoreWebView2DownloadOperation, remove_StateChanged, 8);
  SLOT(ICoreWebView2DownloadOperation, get_Uri, 9);
  // The total and the received count are neighbours with matching signatures, so an exchange of
  // the two would show only as wrong progress figures.
  SLOT(ICoreWebView2DownloadOperation, get_TotalBytesToReceive, 12);
  SLOT(ICoreWebView2DownloadOperation, get_BytesReceived, 13);
  SLOT(ICoreWebView2DownloadOperation, get_ResultFilePath, 15);
  SLOT(ICoreWebView2DownloadOperation, get_State, 16);
  SLOT(ICoreWebView2DownloadOperation, get_CanResume, 21);
  SLOT(ICoreWebView2FrameCreatedEventArgs, get_Frame, 3);
  SLOT(ICoreWebView2Frame, add_Destroyed, 8);
  SLOT(ICoreWebView2Frame, remove_Destroyed, 9);
  SLOT(ICoreWebView2Frame, IsDestroyed, 10);
  // The first frame interface ends at 10 and this one carries on at 11. Its navigation event fills
  // 11 and 12, which places the content loading event at 13.
  SLOT(ICoreWebView2Frame2, add_NavigationStarting, 11);
  SLOT(ICoreWebView2Frame2, PostWebMessageAsJson, 20);
  SLOT(ICoreWebView2Frame2, add_WebMessageReceived, 22);
  SLOT(ICoreWebView2Frame2, remove_WebMessageReceived, 23);
  SLOT(ICoreWebView2NavigationStartingEventArgs, put_Cancel, 8);
  SLOT(ICoreWebView2ContentLoadingEventArgs, get_NavigationId, 4);
  SLOT(ICoreWebView2Frame2, add_ContentLoading, 13);
}

// A callback interface adds one method to IUnknown, so Invoke must be at 3. Here the calls go the
// other way: the engine calls Invoke on objects the program supplies, going by slot alone. Another
// virtual function declared ahead of it, even a destructor, would move Invoke and send that call
// to the wrong entry.
TEST(WebView2Abi, HandlersInvokeAtSlotThree) {
  SLOT(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, Invoke, 3);
  SLOT(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, Invoke, 3);
  SLOT(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, Invoke, 3);
  SLOT(ICoreWebView2WebMessageReceivedEventHandler, Invoke, 3);
  SLOT(ICoreWebView2FrameWebMessageReceivedEventHandler, Invoke, 3);
  SLOT(ICoreWebView2NewWindowRequestedEventHandler, Invoke, 3);
  SLOT(ICoreWebView2DownloadStartingEventHandler, Invoke, 3);
  SLOT(ICoreWebView2StateChangedEventHandler, Invoke, 3);
  SLOT(ICoreWebView2BytesReceivedChangedEventHandler, Invoke, 3);
  SLOT(ICoreWebView2FrameCreatedEventHandler, Invoke, 3);
  SLOT(ICoreWebView2FrameDestroyedEventHandler, Invoke, 3);
  SLOT(ICoreWebView2AcceleratorKeyPressedEventHandler, Invoke, 3);
  SLOT(ICoreWebView2ZoomFactorChangedEventHandler, Invoke, 3);
  SLOT(ICoreWebView2NavigationStartingEventHandler, Invoke, 3);
  SLOT(ICoreWebView2NavigationCompletedEventHandler, Invoke, 3);
  SLOT(ICoreWebView2FrameNavigationStartingEventHandler, Invoke, 3);
  SLOT(ICoreWebView2FrameNavigationCompletedEventHandler, Invoke, 3);
  SLOT(ICoreWebView2ContentLoadingEventHandler, Invoke, 3);
  SLOT(ICoreWebView2FrameContentLoadingEventHandler, Invoke, 3);
  SLOT(ICoreWebView2PermissionRequestedEventHandler, Invoke, 3);
  SLOT(ICoreWebView2ContainsFullScreenElementChangedEventHandler, Invoke, 3);
}

// IIDs as the sheet gives them, for the interfaces reached by QueryInterface.
TEST(WebView2Abi, InterfaceIds) {
  // An id needs its own test because slot numbers say nothing about it: a declaration may have
  // every method in place and still carry a mistyped id, and QueryInterface looks only at the id.
  struct Case {
    // Holds a reference, not a copy; __uuidof names an object that lives as long as the program,
    // so it stays valid throughout the loop.
    const IID& iid;
    // Lower case hexadecimal with hyphens and no braces, the form guid_text has to produce for the
    // comparison to match.
    const char* text;
  } cases[] = {
      {__uuidof(ICoreWebView2), "76eceacb-0462-4d94-ac83-423a6793775e"},
      {__uuidof(ICoreWebView2_4), "20d02d59-6df2-42dc-bd06-f98a694b1302"},
      {__uuidof(ICoreWebView2Settings2), "ee9a0f68-f46c-4e32-ac23-ef8cac224d2a"},
      {__uuidof(ICoreWebView2Frame2), "7a6a5834-d185-4dbf-b63f-4a9bc43107d4"},
      {__uuidof(ICoreWebView2FrameCreatedEventHandler), "38059770-9baa-11eb-a8b3-0242ac130003"},
      {__uuidof(ICoreWebView2ZoomFactorChangedEventHandler),
       "b52d71d6-c4df-4543-a90c-64a3e60f38cb"},
      {__uuidof(ICoreWebView2EnvironmentOptions), "2fde08a8-1e9a-4766-8c05-95a9ceb9d1c5"},
      {__uuidof(ICoreWebView2BytesReceivedChangedEventHandler),
       "828e8ab6-d94c-4264-9cef-5217170d6251"},
      {__uuidof(ICoreWebView2NavigationStartingEventHandler),
       "9adbe429-f36d-432b-9ddc-f8881fbd76e3"},
      {__uuidof(ICoreWebView2NavigationCompletedEventHandler),
       "d33a35bf-1c49-4f98-93ab-006e0533fe1c"},
      {__uuidof(ICoreWebView2NavigationStartingEventArgs), "5b495469-e119-438a-9b18-7604f25f2e49"},
      {__uuidof(ICoreWebView2NavigationCompletedEventArgs), "30d68b7d-20d9-4752-a9ca-ec8448fbb5c1"},
      {__uuidof(ICoreWebView2NavigationCompletedEventArgs2),
       "fdf8b738-ee1e-4db2-a329-8d7d7b74d792"},
      {__uuidof(ICoreWebView2FrameNavigationStartingEventHandler),
       "e79908bf-2d5d-4968-83db-263fea2c1da3"},
      {__uuidof(ICoreWebView2FrameNavigationCompletedEventHandler),
       "609302ad-0e36-4f9a-a210-6a45272842a9"},
      {__uuidof(ICoreWebView2ContentLoadingEventHandler), "364471e7-f2be-4910-bdba-d72077d51c4b"},
      {__uuidof(ICoreWebView2FrameContentLoadingEventHandler),
       "0d6156f2-d332-49a7-9e03-7d8f2feeee54"},
      {__uuidof(ICoreWebView2ProcessFailedEventHandler), "79e0aea4-990b-42d9-aa1d-0fcc2e5bc7f1"},
      {__uuidof(ICoreWebView2ProcessFailedEventArgs), "8155a9a4-1474-4a86-8cae-151b0fa6b8ca"},
      {__uuidof(ICoreWebView2ProcessFailedEventArgs2), "4dab9422-46fa-4c3e-a5d2-41d2071d3680"},
      {__uuidof(ICoreWebView2PermissionRequestedEventHandler),
       "15e1c6a3-c72a-4df3-91d7-d097fbec6bfd"},
      {__uuidof(ICoreWebView2PermissionRequestedEventArgs3),
       "e61670bc-3dce-4177-86d2-c629ae3cb6ac"},
      {__uuidof(ICoreWebView2ContainsFullScreenElementChangedEventHandler),
       "e45d98b1-afef-45be-8baf-6c7728867f73"},
  };
  // A mismatch does not end the loop, so one run reports every wrong id. The expected text in the
  // failure message tells which entry it was.
  for (const auto& c : cases) EXPECT_EQ(guid_text(c.iid), c.text);
}

}  // namespace
