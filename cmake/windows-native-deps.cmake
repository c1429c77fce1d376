# What a build on Windows itself takes in place of the Linux packages; included by the top
# level when WIN32 and not cross-compiling. The packages come from the toolchain's package
# manager (MSYS2's pacman, or vcpkg with Visual Studio) and are found the usual way; pass
# -DCMAKE_PREFIX_PATH= where they are not on the default paths.

find_package(nlohmann_json 3 REQUIRED)
if(BUILD_TESTING)
  find_package(GTest REQUIRED)
endif()

