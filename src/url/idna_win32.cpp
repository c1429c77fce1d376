// The few ICU functions the URL library calls, taken from the system's icu.dll (Windows 10
// version 1903 and later export ICU's C API there under unversioned names). The DLL is
// loaded at run time, from the system folder only, so that the program also starts where
// it is missing: then domain to ASCII fails (an international domain name does not parse)
// and identifier characters are known for ASCII only; everything else works.
//
// idna_icu.cpp and the URL Pattern code call these as they call ICU on Linux; the build gives
// them ICU's headers with U_DISABLE_RENAMING, so the calls land here.
#include <windows.h>

#include <unicode/uchar.h>
#include <unicode/uidna.h>

namespace {

struct SystemIcu {
  decltype(&uidna_openUTS46) open_uts46 = nullptr;
  decltype(&uidna_nameToASCII) name_to_ascii = nullptr;
  decltype(&uidna_close) close = nullptr;
  decltype(&u_hasBinaryProperty) has_binary_property = nullptr;
};

template <typename Function>
void look_up(HMODULE dll, const char* name, Function& function) {
  // A detour through the generic function pointer type keeps -Wcast-function-type quiet.
  function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(dll, name)));
}

const SystemIcu& system_icu() {
  static const SystemIcu icu = [] {
    SystemIcu found;
    // Never from the program's folder or the current one: a planted icu.dll there would run.
    HMODULE dll = LoadLibraryExW(L"icu.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!dll) return found;
    look_up(dll, "uidna_openUTS46", found.open_uts46);
    look_up(dll, "uidna_nameToASCII", found.name_to_ascii);
    look_up(dll, "uidna_close", found.close);
    look_up(dll, "u_hasBinaryProperty", found.has_binary_property);
    if (!found.open_uts46 || !found.name_to_ascii || !found.close) {
      found.open_uts46 = nullptr;
      found.name_to_ascii = nullptr;
      found.close = nullptr;
    }
    return found;
  }();
  return icu;
}

bool is_ascii_letter(UChar32 c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

extern "C" {

UIDNA* uidna_openUTS46(uint32_t options, UErrorCode* status) {
  if (U_FAILURE(*status)) return nullptr;
  if (!system_icu().open_uts46) {
    *status = U_MISSING_RESOURCE_ERROR;
    return nullptr;
  }
  return system_icu().open_uts46(options, status);
}

int32_t uidna_nameToASCII(const UIDNA* idna, const UChar* name, int32_t length, UChar* dest,
                          int32_t capacity, UIDNAInfo* info, UErrorCode* status) {
  if (U_FAILURE(*status)) return 0;
  if (!system_icu().name_to_ascii) {
    *status = U_MISSING_RESOURCE_ERROR;
    return 0;
  }
  return system_icu().name_to_ascii(idna, name, length, dest, capacity, info, status);
}

void uidna_close(UIDNA* idna) {
  if (idna && system_icu().close) system_icu().close(idna);
}

UBool u_hasBinaryProperty(UChar32 c, UProperty which) {
  if (system_icu().has_binary_property) return system_icu().has_binary_property(c, which);
  // Without the system's tables, ASCII is all that can be answered.
  switch (which) {
    case UCHAR_ID_START:
      return is_ascii_letter(c);
    case UCHAR_ID_CONTINUE:
      return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '_';
    default:
      return false;
  }
}

}  // extern "C"
