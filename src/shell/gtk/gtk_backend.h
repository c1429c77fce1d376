// The window shell's backend on GTK 3 and WebKitGTK 4.1. Deliberately free of GTK
// headers, so that start-up code can create the backend without seeing the platform.
#pragma once

#include <expected>
#include <memory>

#include "shell/backend.h"

namespace shell::gtk {

// Opens the display; fails when there is none. Call on the thread that will run the loop.
std::expected<std::unique_ptr<Backend>, Error> create_backend();

}  // namespace shell::gtk
