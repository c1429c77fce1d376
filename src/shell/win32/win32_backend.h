// The window shell's backend on Win32 and WebView2. Free of Windows headers, so that
// start-up code can create the backend without seeing the platform.
#pragma once

#include <expected>
#include <memory>

#include "shell/backend.h"

namespace shell::win32 {

// Sets the process's DPI awareness, enters the single-threaded apartment and registers
// the window classes. Call on the thread that will run the loop.
std::expected<std::unique_ptr<Backend>, Error> create_backend();

}  // namespace shell::win32
