/* Stands in for the program (and for WebView2Loader.dll) in the installer's test, until
   the Windows build makes the real one. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  (void)instance;
  (void)previous;
  (void)command_line;
  (void)show;
  return 0;
}
