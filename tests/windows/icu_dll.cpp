// Stands in for the system's icu.dll under Wine, which has none. The exports come from
// icu.def; this reference pulls them out of the static libraries.
#include <unicode/uchar.h>
#include <unicode/uidna.h>

extern "C" __declspec(dllexport) const void* const apphuelle_icu_exports[] = {
    reinterpret_cast<const void*>(&uidna_openUTS46),
    reinterpret_cast<const void*>(&uidna_nameToASCII),
    reinterpret_cast<const void*>(&uidna_close),
    reinterpret_cast<const void*>(&u_hasBinaryProperty),
};
