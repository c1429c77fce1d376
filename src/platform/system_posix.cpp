#include <cstdio>
#include <cstring>

#include "platform/system.h"

namespace platform {

std::string system_message(int code) {
  return std::strerror(code);
}

std::vector<std::string> process_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void prepare_standard_error() {}

void write_standard_error(std::string_view line) {
  // One write of the whole line, then the flush (a no-op on the unbuffered stream).
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace platform
