#pragma once

#include <string_view>

namespace shell {

// The shell's hardening of every frame. A backend runs it in the page's own world of each
// frame when the frame's window is set up, before any script of the page, initial empty
// documents included; so it is not one of the application's page scripts (Context).
std::string_view hardening_script();

}  // namespace shell
