# Where the program and its private parts are installed, relative to the prefix: the
# program in bin/, its web-process extension in a folder of its own under the library
# folder (lib/<multiarch>/ when the prefix is /usr on Debian). The program finds the
# extension from its own location, so the layout is decided here once.
include(GNUInstallDirs)
set(APPHUELLE_PRIVATE_LIBDIR "${CMAKE_INSTALL_LIBDIR}/feldmark-studio-app-huelle")
set(APPHUELLE_WEB_EXTENSIONS_DIR "${APPHUELLE_PRIVATE_LIBDIR}/web-extensions")
# The file name of the GTK shell's web-process extension, which the package installs.
set(SHELL_WEB_EXTENSION_NAME "apphuelle-bruecke")

# A package is built with Debian's own build flags, hardening included, as a package of the
# distribution would be (the "paket" preset; build type None, so nothing overrides them).
option(APPHUELLE_PAKET "Build the Debian package with Debian's build flags and test it" OFF)
if(APPHUELLE_PAKET)
  foreach(art CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              dpkg-buildflags --get ${art}
      WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
      OUTPUT_VARIABLE debian_${art} OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  string(APPEND CMAKE_C_FLAGS " ${debian_CPPFLAGS} ${debian_CFLAGS}")
  string(APPEND CMAKE_CXX_FLAGS " ${debian_CPPFLAGS} ${debian_CXXFLAGS}")
  foreach(art EXE SHARED MODULE)
    string(APPEND CMAKE_${art}_LINKER_FLAGS " ${debian_LDFLAGS}")
  endforeach()
endif()
