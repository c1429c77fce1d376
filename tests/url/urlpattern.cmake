# URL Pattern unit tests; included from tests/url/CMakeLists.txt.
add_executable(urlpattern_test ${CMAKE_CURRENT_LIST_DIR}/urlpattern_test.cpp)
target_link_libraries(urlpattern_test PRIVATE urlpattern GTest::gtest_main)
gtest_discover_tests(urlpattern_test)
