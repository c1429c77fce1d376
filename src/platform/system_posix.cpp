#include <cerrno>
#include <csignal>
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

std::expected<void, int> tell_starter(std::string_view text, std::string_view) {
  // A reader that has gone is a failed write to report, not a signal that ends the
  // process without a word; nothing else of the process writes to a pipe.
  std::signal(SIGPIPE, SIG_IGN);
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) != 0 || !written || std::ferror(stdout))
    return std::unexpected(errno != 0 ? errno : EIO);
  return {};
}

}  // namespace platform
