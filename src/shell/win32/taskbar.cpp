/*
 * Puts the downloads' state on the taskbar button of each window the callback names. The latest
 * indicator stays in shown_, which show() reads, so that a button made later gets it too. The COM
 * list object is made on first need.
 */
#include "shell/win32/taskbar.h"

#include <cmath>

namespace shell::win32 {

UINT Taskbar::button_created_message() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
  return message;
}

// The first try is final: when it fails, tried_ stays set and later calls return null without
// asking COM again.
TaskbarList3* Taskbar::list() {
  if (!tried_) {
    tried_ = true;
    ComPtr<TaskbarList3> made;
    if (SUCCEEDED(CoCreateInstance(kTaskbarListClsid, nullptr, CLSCTX_INPROC_SERVER,
                                   kTaskbarList3Iid,
                                   reinterpret_cast<void**>(made.GetAddressOf()))) &&
        made && SUCCEEDED(made->HrInit()))
      list_ = made;
  }
  return list_.Get();
}

void Taskbar::show_downloads(const DownloadIndicator& indicator, const DownloadTally&) {
  shown_ = indicator;
  if (!list()) return;
  for (HWND hwnd : windows_()) show(hwnd);
}

void Taskbar::button_created(HWND hwnd) {
  if (shown_ == DownloadIndicator{} || !list()) return;
  show(hwnd);
}

void Taskbar::show(HWND hwnd) {
  using enum DownloadIndicator::State;
  // A value moves an indeterminate bar to a normal one, so the state comes first and an
  // indeterminate one gets none.
  auto value = [&] {
    // The fraction becomes whole steps, rounded to the nearest: 0 gives none of kSteps, 1 gives
    // all of them.
    auto steps = static_cast<ULONGLONG>(DownloadProgress::kSteps);
    list_->SetProgressValue(hwnd, static_cast<ULONGLONG>(std::lround(shown_.fraction * steps)),
                            steps);
  };
  switch (shown_.state) {
    case Hidden:
      list_->SetProgressState(hwnd, kTaskbarNoProgress);
      break;
    case Indeterminate:
      list_->SetProgressState(hwnd, kTaskbarIndeterminate);
      break;
    case Progress:
      list_->SetProgressState(hwnd, kTaskbarNormal);
      value();
      break;
    case Failed:
      list_->SetProgressState(hwnd, kTaskbarError);
      value();
      break;
  }
}

}  // namespace shell::win32
