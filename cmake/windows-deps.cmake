# What the cross build takes in place of the Linux packages; included by the top level when
# cross-compiling for Windows (a build on Windows itself takes
# cmake/windows-native-deps.cmake). GoogleTest is built from Debian's sources with the cross
# compiler, nlohmann/json is Debian's header-only package.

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

# GoogleTest lists each program's tests by running it, which here means under Wine and
# within 5 seconds: at test time, not amid a parallel build, and with the Wine prefix made
# now rather than by the first listing.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
execute_process(COMMAND "${CMAKE_SOURCE_DIR}/cmake/wine-run.sh" "${CMAKE_BINARY_DIR}/wine" cmd /c exit
                RESULT_VARIABLE wine_result OUTPUT_QUIET ERROR_QUIET)
if(NOT wine_result EQUAL 0)
  message(WARNING "Wine does not run Windows programs here; the tests will fail")
endif()
