// Scratch objects of one thread, which keep their capacity from one parse to the next.
#pragma once

namespace url::detail {

// Every place that keeps a scratch object, one slot each: two places that shared one would
// overwrite each other's object in the middle of a parse.
enum class Scratch {
  ParserScalarValues,  // parser.cpp: the input as a scalar value string
  ParserCleaned,       // parser.cpp: the input without ASCII tab or newline
  ParserBuffer,        // parser.cpp: the parser's buffer
  ShortcutHost,        // url.cpp: the host of the shortcut parse
  Record,              // url.cpp: the record a parse fills
  BaseRecord,          // url.cpp: the base URL as a record
  HostDomain,          // host.cpp: the domain, percent-decoded
};

// One object of type T per thread and slot.
// NOTE: On Windows the object is never destroyed. With mingw-w64 the destructor of a
// thread_local object runs at thread exit after the runtime has freed the object's storage,
// which corrupts the heap (seen as crashes of threads that had parsed, under Wine); a
// pointer needs no destructor. Each thread that ever parses leaves its few scratch buffers
// to the end of the process.
template <class T, Scratch Slot>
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

}  // namespace url::detail
