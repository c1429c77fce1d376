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

}  // namespace platform
