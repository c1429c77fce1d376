#pragma once

#include <string>
#include <vector>

namespace shell {

// The three scripts of the global bridge, in injection order: the bridge's own, then the
// dialog and opener facilities' namespaces.
std::vector<std::string> standard_page_scripts();

}  // namespace shell
