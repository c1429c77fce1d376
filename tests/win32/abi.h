// What the tests of our COM declarations read off a declaration: its vtable slot and an
// IID as text, so that both are compared with the documentation's numbers and texts.
#pragma once

#include <gtest/gtest.h>
#include <guiddef.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace com_abi {

// With the Itanium C++ ABI, which GCC also uses for Windows targets, a pointer to a
// virtual member function holds 1 + the byte offset of its vtable slot.
template <class Method>
std::size_t slot(Method method) {
  static_assert(sizeof(Method) == 2 * sizeof(std::uintptr_t));
  std::uintptr_t words[2];
  std::memcpy(words, &method, sizeof(words));
  EXPECT_EQ(words[0] % sizeof(void*), 1u) << "not a virtual function";
  return (words[0] - 1) / sizeof(void*);
}

// The registry form without braces, in lower case, as the documentation writes IIDs.
inline std::string guid_text(const GUID& id) {
  char out[40];
  std::snprintf(out, sizeof(out), "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1],
                id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
  return out;
}

}  // namespace com_abi
