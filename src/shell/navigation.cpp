// Which navigations of a window's top frame the shell refuses. Backends report each one
// their engine is about to make and cancel it when this says so.
#include "shell/backend.h"
#include "url/url.h"

namespace shell {

namespace {

bool is_file(std::string_view address) {
  auto parsed = url::parse(address);
  return parsed && parsed->scheme() == "file";
}

}  // namespace

bool top_level_navigation_refused(std::string_view window_address, std::string_view address) {
  return is_file(address) && !is_file(window_address);
}

}  // namespace shell
