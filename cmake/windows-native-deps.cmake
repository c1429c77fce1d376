# What a build on Windows itself takes in place of the Linux packages; included by the top
# level when WIN32 and not cross-compiling. The packages come from the toolchain's package
# manager (MSYS2's pacman, or vcpkg with Visual Studio) and are found the usual way; pass
# -DICU_ROOT= or -DCMAKE_PREFIX_PATH= where they are not on the default paths.

find_package(nlohmann_json 3 REQUIRED)
if(BUILD_TESTING)
  find_package(GTest REQUIRED)
endif()

# The program calls ICU through the system's icu.dll, loaded at run time
# (src/url/idna_win32.cpp): it needs ICU's headers only, under ICU's unversioned names.
find_path(APPHUELLE_ICU_INCLUDE_DIR unicode/uidna.h HINTS "${ICU_ROOT}/include" REQUIRED
          DOC "Folder that holds ICU's unicode/ headers")
add_library(PkgConfig::ICU INTERFACE IMPORTED)
set_target_properties(PkgConfig::ICU PROPERTIES
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${APPHUELLE_ICU_INCLUDE_DIR}"
  INTERFACE_INCLUDE_DIRECTORIES "${APPHUELLE_ICU_INCLUDE_DIR}"
  INTERFACE_COMPILE_DEFINITIONS "U_DISABLE_RENAMING=1;U_STATIC_IMPLEMENTATION")
