// Scratch objects of one thread, which keep their capacity from one parse to the next.
#pragma once

namespace unicode::detail {

// Every place of this layer that keeps a scratch object, one slot each: two places that
// shared one would overwrite each other's object in the middle of a parse. A layer above
// keeps an enum of its own; a slot of another enum type never meets one of these.
enum class Scratch {
  NfcDecomposed,  // normalization.cpp: the decomposed text
  NfcNormalized,  // normalization.cpp: the composed text
  IdnaConverted,  // idna.cpp: a label as code points
  IdnaAscii,      // idna.cpp: the ASCII result
  IdnaText,       // idna.cpp: the domain as code points
  IdnaLabels,     // idna.cpp: the domain's labels
};

// One object of type T per thread and slot, a value of any layer's enum of slots.
// NOTE: On Windows the object is never destroyed. With mingw-w64 the destructor of a
// thread_local object runs at thread exit after the runtime has freed the object's storage,
// which corrupts the heap (seen as crashes of threads that had parsed, under Wine); a
// pointer needs no destructor. Each thread that ever parses leaves its few scratch buffers
// to the end of the process.
template <class T, auto Slot>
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
