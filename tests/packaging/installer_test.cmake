# The Windows installer under Wine: the installer script and the program of this build,
# with the test stand-in engine (tests/win32) as the WebView2Loader.dll that the LOADER
# option puts beside the program. The installer people get (packaging/) is the same but
# for that DLL.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(WINE64 wine64 PATHS /usr/lib/wine REQUIRED)
# The server itself, not the wrapper that makes it end with its last program.
find_program(WINE_SERVER wineserver64 PATHS /usr/lib/wine NO_DEFAULT_PATH REQUIRED)
include(installer)
set(installer ${CMAKE_CURRENT_BINARY_DIR}/installer-test.exe)
apphuelle_installer(installer_test $<TARGET_FILE:feldmark-studio-app-huelle> ${installer}
                    LOADER $<TARGET_FILE:standin_engine>
                    DEPENDS feldmark-studio-app-huelle standin_engine)
# The interpreter by its path: an imported target would run under the emulator.
add_test(NAME installer_wine
         COMMAND ${Python3_EXECUTABLE} -u ${CMAKE_CURRENT_SOURCE_DIR}/installer_test.py)
set_tests_properties(installer_wine PROPERTIES
  LABELS "installer;win32"
  TIMEOUT 600
  ENVIRONMENT "INSTALLER=${installer};WINE=${WINE64};WINESERVER=${WINE_SERVER};\
ARBEITSORDNER=${CMAKE_CURRENT_BINARY_DIR};VERSION=${PROJECT_VERSION}")
