#include <windows.h>
// After windows.h.
#include <process.h>

#include "platform/system.h"
#include "shell/thread.h"

namespace shell {

std::expected<void, Error> run_on_thread_with_stack(std::size_t stack_bytes,
                                                    const std::function<void()>& work) {
  // std::thread cannot set a stack size. The size is reserved, not committed, as the main
  // thread's is; _beginthreadex sets up the C runtime for the thread.
  auto start = [](void* data) -> unsigned {
    (*static_cast<const std::function<void()>*>(data))();
    return 0;
  };
  if (stack_bytes > UINT_MAX)
    return std::unexpected(Error{ErrorKind::ThreadFailed, "stack size too large"});
  uintptr_t thread = _beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), start,
                                    const_cast<std::function<void()>*>(&work),
                                    STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == 0)
    return std::unexpected(
        Error{ErrorKind::ThreadFailed, platform::system_message(static_cast<int>(GetLastError()))});
  HANDLE handle = reinterpret_cast<HANDLE>(thread);
  WaitForSingleObject(handle, INFINITE);
  CloseHandle(handle);
  return {};
}

}  // namespace shell
