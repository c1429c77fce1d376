// Scratch objects of one thread, which keep their capacity from one parse to the next.
#pragma once

namespace unicode::detail {

// One object of type T per thread and Slot; the slot tells apart the objects of one type,
// and each place that uses one takes a slot of its own (strings: src/url/parser.cpp 0 to 2,
// url.cpp 3, host.cpp 4, src/unicode/idna.cpp 10; UTF-32 strings: normalization.cpp 0 and
// 1, idna.cpp 2 and 3; records: src/url/url.cpp 0 and 1).
// NOTE: On Windows the object is never destroyed. With mingw-w64 the destructor of a
// thread_local object runs at thread exit after the runtime has freed the object's storage,
// which corrupts the heap (seen as crashes of threads that had parsed, under Wine); a
// pointer needs no destructor. Each thread that ever parses leaves its few scratch buffers
// to the end of the process.
template <class T, int Slot>
T& thread_scratch() {
#ifdef _WIN32
  thread_local T* object = nullptr;
  if (!object) object = new T();
  return *object;
#else
  thread_local T object;
  return object;
#endif
}

}  // namespace unicode::detail
