// A thread with a stack of a given size, for work that needs more stack than the platform
// gives a thread by default. Implemented per platform (thread_posix.cpp, thread_win32.cpp).
#pragma once

#include <cstddef>
#include <expected>
#include <functional>

#include "shell/error.h"

namespace shell {

// Runs `work` on a new thread with a stack of `stack_bytes` and waits until it is done.
// Fails, without running it, when the platform cannot create such a thread.
std::expected<void, Error> run_on_thread_with_stack(std::size_t stack_bytes,
                                                    const std::function<void()>& work);

}  // namespace shell
