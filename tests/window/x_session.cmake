# The Xvfb session helper (own X server, processes, XTEST keys, pixels),
# shared by the window tests and the benchmarks' game driver.
include_guard(GLOBAL)
find_package(GTest REQUIRED)
find_package(X11 REQUIRED COMPONENTS Xtst)
find_package(ZLIB REQUIRED)

add_library(x_session STATIC ${CMAKE_CURRENT_LIST_DIR}/x_session.cpp)
target_include_directories(x_session PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(x_session PUBLIC X11::X11 X11::Xtst GTest::gtest PRIVATE ZLIB::ZLIB)
target_compile_definitions(x_session PRIVATE TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
