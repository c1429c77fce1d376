// A desktop program that writes its arguments as message lines, one each, the way the
// program writes its own: for the test of the argument list and the standard error stream.
// With "--bis DATEI": one line through the platform's writer and one straight into the
// stream, then it waits until DATEI exists.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/system.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  platform::prepare_standard_error();
  auto arguments = platform::process_arguments(argc, argv);
  if (arguments.size() == 3 && arguments[1] == "--bis") {
    platform::write_standard_error("App-Hülle: eine Meldung\n");
    std::string line = "App-Hülle: noch eine\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    const std::wstring datei = platform::utf8_to_utf16(arguments[2]);
    for (int i = 0; i < 600 && GetFileAttributesW(datei.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
      Sleep(50);
    return 0;
  }
  for (const std::string& argument : platform::process_arguments(argc, argv)) {
    std::string line = "App-Hülle: «" + argument + "»\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  std::fflush(stderr);
  return 0;
}
