// Our declaration of the taskbar's list object against the documented one: the IIDs by
// their text, and each slot by number and against the declaration mingw-w64 ships, a
// second reading of the same documentation (the program itself never includes it).
#include <gtest/gtest.h>

#include <shobjidl.h>

#include "shell/win32/taskbar.h"
#include "tests/win32/abi.h"

namespace {

using com_abi::guid_text;
using com_abi::slot;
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

TEST(TaskbarAbi, IdsAndFlags) {
  EXPECT_EQ(guid_text(shell::win32::kTaskbarList3Iid), "ea1afb91-9e28-4b86-90e9-9e9f8a5eefaf");
  EXPECT_EQ(guid_text(shell::win32::kTaskbarListClsid), "56fdf344-fd6d-11d0-958a-006097c9a090");
  EXPECT_TRUE(IsEqualIID(shell::win32::kTaskbarList3Iid, IID_ITaskbarList3));
  EXPECT_TRUE(IsEqualCLSID(shell::win32::kTaskbarListClsid, CLSID_TaskbarList));
  EXPECT_EQ(shell::win32::kTaskbarNoProgress, TBPF_NOPROGRESS);
  EXPECT_EQ(shell::win32::kTaskbarIndeterminate, TBPF_INDETERMINATE);
  EXPECT_EQ(shell::win32::kTaskbarNormal, TBPF_NORMAL);
  EXPECT_EQ(shell::win32::kTaskbarError, TBPF_ERROR);
  EXPECT_EQ(shell::win32::kTaskbarPaused, TBPF_PAUSED);
}

}  // namespace
