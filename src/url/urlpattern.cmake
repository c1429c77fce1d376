# URL Pattern on top of the URL parser; included from src/url/CMakeLists.txt.
add_library(urlpattern STATIC
  ${CMAKE_CURRENT_LIST_DIR}/urlpattern.cpp
  ${CMAKE_CURRENT_LIST_DIR}/urlpattern_regex.cpp
)
target_include_directories(urlpattern PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(urlpattern PUBLIC url PkgConfig::ICU)
if(APPHUELLE_FUZZ)
  target_compile_options(urlpattern PRIVATE -fsanitize=fuzzer-no-link)
endif()
