#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The three scripts of the global bridge, in injection order: the bridge's own, then the
// dialog and opener facilities' namespaces.
std::vector<std::string> standard_page_scripts();

// The shell's hardening of every frame. A backend runs it in the page's own world of each
// frame when the frame's window is set up, before any script of the page, initial empty
// documents included; so it is not one of the page scripts above.
std::string_view hardening_script();

}  // namespace shell
