// Our declaration of the taskbar's list object against the documented one: the IIDs by
// their text, and each slot by number and against the declaration mingw-w64 ships, a
// second reading of the same documentation (the program itself never includes it).
#include <gtest/gtest.h>

#include <shobjidl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "shell/win32/taskbar.h"

namespace {

// As in webview2_abi_test: with the Itanium C++ ABI a pointer to a virtual member
// function holds 1 + the byte offset of its vtable slot.
template <class Method>
std::size_t slot(Method method) {
  static_assert(sizeof(Method) == 2 * sizeof(std::uintptr_t));
  std::uintptr_t words[2];
  std::memcpy(words, &method, sizeof(words));
  EXPECT_EQ(words[0] % sizeof(void*), 1u) << "not a virtual function";
  return (words[0] - 1) / sizeof(void*);
}

using shell::win32::TaskbarList3;

#define SLOT(method, number)                                    \
  EXPECT_EQ(slot(&TaskbarList3::method), number##u) << #method; \
  EXPECT_EQ(slot(&TaskbarList3::method), slot(&::ITaskbarList3::method)) << #method

TEST(TaskbarAbi, Slots) {
  SLOT(HrInit, 3);
  SLOT(SetActiveAlt, 7);
  SLOT(MarkFullscreenWindow, 8);
  SLOT(SetProgressValue, 9);
  SLOT(SetProgressState, 10);
  SLOT(SetThumbnailClip, 20);
}

std::string text(const GUID& id) {
  char out[40];
  std::snprintf(out, sizeof(out), "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1],
                id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
  return out;
}

TEST(TaskbarAbi, IdsAndFlags) {
  EXPECT_EQ(text(shell::win32::kTaskbarList3Iid), "ea1afb91-9e28-4b86-90e9-9e9f8a5eefaf");
  EXPECT_EQ(text(shell::win32::kTaskbarListClsid), "56fdf344-fd6d-11d0-958a-006097c9a090");
  EXPECT_TRUE(IsEqualIID(shell::win32::kTaskbarList3Iid, IID_ITaskbarList3));
  EXPECT_TRUE(IsEqualCLSID(shell::win32::kTaskbarListClsid, CLSID_TaskbarList));
  EXPECT_EQ(shell::win32::kTaskbarNoProgress, TBPF_NOPROGRESS);
  EXPECT_EQ(shell::win32::kTaskbarIndeterminate, TBPF_INDETERMINATE);
  EXPECT_EQ(shell::win32::kTaskbarNormal, TBPF_NORMAL);
  EXPECT_EQ(shell::win32::kTaskbarError, TBPF_ERROR);
  EXPECT_EQ(shell::win32::kTaskbarPaused, TBPF_PAUSED);
}

}  // namespace
