// A desktop program that writes its arguments as message lines, one each, the way the
// program writes its own: for the test of the argument list and the standard error stream.
#include <cstdio>
#include <string>

#include "platform/system.h"

int main(int argc, char** argv) {
  platform::prepare_standard_error();
  for (const std::string& argument : platform::process_arguments(argc, argv)) {
    std::string line = "App-Hülle: «" + argument + "»\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  std::fflush(stderr);
  return 0;
}
