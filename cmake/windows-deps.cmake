# What the cross build takes in place of the Linux packages; included by the top level when
# cross-compiling for Windows (a build on Windows itself takes cmake/windows-native-deps.cmake). GoogleTest is built from Debian's sources with the cross compiler, nlohmann/json is
# Debian's header-only package, ICU is our static cross build (scripts/icu-windows.sh).

# GoogleTest, with its targets under the names that find_package(GTest) gives on Linux.
if(BUILD_TESTING)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(lib gtest gtest_main gmock gmock_main)
    target_compile_options(${lib} PRIVATE -Wno-error)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
endif()

# Debian's JSON header through a folder that holds nothing else: the host's /usr/include
# must never reach the cross compiler.
set(host_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${host_headers}")
file(CREATE_LINK /usr/include/nlohmann "${host_headers}/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${host_headers}"
  INTERFACE_INCLUDE_DIRECTORIES "${host_headers}")

# ICU: built once per machine and ICU version, outside the build folders.
execute_process(COMMAND sh -c "dpkg-query -W -f='\${Version}' libicu-dev | sed 's/\\..*//'"
                OUTPUT_VARIABLE icu_major OUTPUT_STRIP_TRAILING_WHITESPACE)
if(DEFINED ENV{APPHUELLE_ICU_CACHE})
  set(icu_cache "$ENV{APPHUELLE_ICU_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(icu_cache "$ENV{XDG_CACHE_HOME}/app-huelle")
else()
  set(icu_cache "$ENV{HOME}/.cache/app-huelle")
endif()
set(APPHUELLE_ICU_DIR "${icu_cache}/icu-${icu_major}-mingw" CACHE PATH
    "Static ICU for Windows (made by scripts/icu-windows.sh when missing)")
if(NOT EXISTS "${APPHUELLE_ICU_DIR}/.fertig")
  message(STATUS "Building ICU for Windows into ${APPHUELLE_ICU_DIR} (once, a few minutes)")
  execute_process(COMMAND "${CMAKE_SOURCE_DIR}/scripts/icu-windows.sh"
                  RESULT_VARIABLE icu_result OUTPUT_VARIABLE icu_out)
  if(NOT icu_result EQUAL 0)
    message(FATAL_ERROR "scripts/icu-windows.sh failed")
  endif()
endif()

# The program and the libraries see only ICU's headers, under ICU's unversioned names, as
# the system's icu.dll exports them; src/url/idna_win32.cpp supplies the few functions we
# call by loading that DLL at run time. Tests get an icu.dll of our own made from the static
# ICU (tests/windows), placed where Windows keeps its own.
add_library(PkgConfig::ICU INTERFACE IMPORTED)
set_target_properties(PkgConfig::ICU PROPERTIES
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${APPHUELLE_ICU_DIR}/include"
  INTERFACE_INCLUDE_DIRECTORIES "${APPHUELLE_ICU_DIR}/include"
  INTERFACE_COMPILE_DEFINITIONS "U_DISABLE_RENAMING=1;U_STATIC_IMPLEMENTATION")
add_library(icu_static INTERFACE IMPORTED)
set_target_properties(icu_static PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${APPHUELLE_ICU_DIR}/include"
  INTERFACE_COMPILE_DEFINITIONS "U_STATIC_IMPLEMENTATION"
  INTERFACE_LINK_LIBRARIES
    "${APPHUELLE_ICU_DIR}/lib/libsicuuc.a;${APPHUELLE_ICU_DIR}/lib/libsicudt.a")

# GoogleTest lists each program's tests by running it, which here means under Wine and
# within 5 seconds: at test time, not amid a parallel build, and with the Wine prefix made
# now rather than by the first listing.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
execute_process(COMMAND "${CMAKE_SOURCE_DIR}/cmake/wine-run.sh" "${CMAKE_BINARY_DIR}/wine" cmd /c exit
                RESULT_VARIABLE wine_result OUTPUT_QUIET ERROR_QUIET)
if(NOT wine_result EQUAL 0)
  message(WARNING "Wine does not run Windows programs here; the tests will fail")
endif()
