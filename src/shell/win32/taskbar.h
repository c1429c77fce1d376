// The downloads' indicator on Windows: the progress on the window's taskbar button, as
// browsers show their downloads there. Nothing is drawn in the window.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "shell/progress.h"
#include "shell/win32/com.h"

namespace shell::win32 {

// The taskbar's list object as the documentation declares it (shobjidl_core.h,
// ITaskbarList3 with its bases ITaskbarList and ITaskbarList2): our own declaration, in
// the documented slot order, so that no SDK header is needed. Only the progress calls are
// used; the other slots are declared to keep the order.
struct TaskbarList3 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE HrInit() = 0;  // ITaskbarList
  virtual HRESULT STDMETHODCALLTYPE AddTab(HWND hwnd) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteTab(HWND hwnd) = 0;
  virtual HRESULT STDMETHODCALLTYPE ActivateTab(HWND hwnd) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND hwnd) = 0;
  virtual HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND hwnd, BOOL fullscreen) = 0;  // 2
  virtual HRESULT STDMETHODCALLTYPE SetProgressValue(HWND hwnd, ULONGLONG completed,       // 3
                                                     ULONGLONG total) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetProgressState(HWND hwnd, int flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE RegisterTab(HWND tab, HWND mdi) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnregisterTab(HWND tab) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetTabOrder(HWND tab, HWND insert_before) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetTabActive(HWND tab, HWND mdi, DWORD reserved) = 0;
  virtual HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND hwnd, UINT count, void* buttons) = 0;
  virtual HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND hwnd, UINT count, void* buttons) = 0;
  virtual HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND hwnd, void* image_list) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND hwnd, HICON icon, LPCWSTR text) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND hwnd, LPCWSTR tip) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND hwnd, RECT* clip) = 0;
};

// IID_ITaskbarList3 and CLSID_TaskbarList as documented.
inline constexpr IID kTaskbarList3Iid = {
    0xea1afb91, 0x9e28, 0x4b86, {0x90, 0xe9, 0x9e, 0x9f, 0x8a, 0x5e, 0xef, 0xaf}};
inline constexpr CLSID kTaskbarListClsid = {
    0x56fdf344, 0xfd6d, 0x11d0, {0x95, 0x8a, 0x00, 0x60, 0x97, 0xc9, 0xa0, 0x90}};

// The TBPFLAG values of SetProgressState.
enum TaskbarProgress : int {
  kTaskbarNoProgress = 0x0,
  kTaskbarIndeterminate = 0x1,
  kTaskbarNormal = 0x2,
  kTaskbarError = 0x4,
  kTaskbarPaused = 0x8,
};

// Shows the indicator on the taskbar buttons of the windows the function names. The list
// object is made at the first change (the process's own class objects, a test's among
// them, count first); where the system has none, nothing is shown. Loop thread only.
class Taskbar final : public ProgressSink {
 public:
  explicit Taskbar(std::function<std::vector<HWND>()> windows) : windows_(std::move(windows)) {}
  void show_downloads(const DownloadIndicator& indicator, const DownloadTally&) override;
  // The taskbar made a button for the window (again, after Explorer restarted): it has
  // forgotten what the button showed.
  void button_created(HWND hwnd);
  // The message the taskbar sends then ("TaskbarButtonCreated").
  static UINT button_created_message();

 private:
  TaskbarList3* list();
  void show(HWND hwnd);

  std::function<std::vector<HWND>()> windows_;
  ComPtr<TaskbarList3> list_;
  bool tried_ = false;
  DownloadIndicator shown_;
};

}  // namespace shell::win32
