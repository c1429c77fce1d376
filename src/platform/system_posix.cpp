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

void tell_starter(std::string_view text, std::string_view) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace platform
