// The yardstick for the program's start under Wine: a bare Win32 window of the same size
// with a menu bar, and nothing else.
#include <windows.h>

namespace {

// Shows one window with a small menu and pumps its messages until WM_DESTROY makes the window
// procedure post the quit message that ends the loop.
LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // Has to come before the first window is created, because the process's DPI awareness is fixed
  // from then on.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  WNDCLASSEXW type{};
  type.cbSize = sizeof(type);
  type.lpfnWndProc = &procedure;
  type.hInstance = instance;
  type.lpszClassName = L"LeeresFenster";
  RegisterClassExW(&type);
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, 1, L"Beenden");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"File");
  RECT rect{0, 0, 1440, 900};
  // Grows the 1440 by 900 client area to the outer size, with TRUE adding room for the menu bar;
  // left and top turn negative, hence the differences below.
  AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, TRUE, 0);
  HWND hwnd = CreateWindowExW(0, L"LeeresFenster", L"Orvane", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, rect.right - rect.left, rect.bottom - rect.top,
                              nullptr, bar, instance, nullptr);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
