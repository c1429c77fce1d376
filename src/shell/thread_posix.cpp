/*
 * Runs a caller's function on a pthread with a stack of the requested size and blocks until it has
 * ended; a pthread error code comes back as its text.
 */
#include <pthread.h>

#include <cstring>
#include <string>

#include "shell/thread.h"

namespace shell {

std::expected<void, Error> run_on_thread_with_stack(std::size_t stack_bytes,
                                                    const std::function<void()>& work) {
  // std::thread cannot set a stack size.
  pthread_attr_t attributes;
  if (int error = pthread_attr_init(&attributes); error != 0)
    return std::unexpected(Error{ErrorKind::ThreadFailed, std::strerror(error)});
  pthread_t thread;
  int error = pthread_attr_setstacksize(&attributes, stack_bytes);
  if (error == 0)
    error = pthread_create(
        &thread, &attributes,
        [](void* data) -> void* {
          (*static_cast<const std::function<void()>*>(data))();
          return nullptr;
        },
        const_cast<std::function<void()>*>(&work));
  pthread_attr_destroy(&attributes);
  if (error != 0) return std::unexpected(Error{ErrorKind::ThreadFailed, std::strerror(error)});
  // The thread holds only a pointer to the caller's `work`, so returning before it has ended could
  // leave that pointer dangling.
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace shell
