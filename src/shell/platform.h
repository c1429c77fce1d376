// The window-shell backend of the platform the program is built for. CMake links the one
// implementation (gtk/ on Linux, win32/ on Windows); application code includes only this.
#pragma once

#include <expected>
#include <memory>

#include "shell/backend.h"

namespace shell {

// Opens what the platform needs (the display, the engine's runtime); fails with a
// description for people when it cannot. Call on the thread that will run the loop.
std::expected<std::unique_ptr<Backend>, Error> create_platform_backend();

}  // namespace shell
