/*
 * Copies a string the engine allocated, then frees it; null gives empty.
 */
#include "shell/win32/com.h"

namespace shell::win32 {

std::wstring take_co_string(LPWSTR text) {
  if (!text) return {};
  std::wstring result(text);
  CoTaskMemFree(text);
  return result;
}

}  // namespace shell::win32
