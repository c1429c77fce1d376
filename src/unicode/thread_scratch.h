// Scratch objects of one thread, which keep their capacity from one parse to the next.
#pragma once

namespace unicode::detail {

// Every place that keeps a scratch object, one slot each: two places that shared one would
// overwrite each other's object in the middle of a parse.
enum class Scratch {
  ParserScalarValues,  // src/url/parser.cpp: the input as a scalar value string
  ParserCleaned,       // src/url/parser.cpp: the input without ASCII tab or newline
  ParserBuffer,        // src/url/parser.cpp: the parser's buffer
  ShortcutHost,        // src/url/url.cpp: the host of the shortcut parse
  Record,              // src/url/url.cpp: the record a parse fills
  BaseRecord,          // src/url/url.cpp: the base URL as a record
  HostDomain,          // src/url/host.cpp: the domain, percent-decoded
  NfcDecomposed,       // normalization.cpp: the decomposed text
  NfcNormalized,       // normalization.cpp: the composed text
  IdnaConverted,       // idna.cpp: a label as code points
  IdnaAscii,           // idna.cpp: the ASCII result
  IdnaText,            // idna.cpp: the domain as code points
  IdnaLabels,          // idna.cpp: the domain's labels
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

}  // namespace unicode::detail
