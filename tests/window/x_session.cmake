# The Xvfb session helper (own X server, processes, XTEST keys, pixels) and
# the program-in-a-window fixture on it, window managers and scaled frames, shared by the window tests and the
# benchmarks' game driver; and the screen reader both read windows with.
include_guard(GLOBAL)
find_package(GTest REQUIRED)
find_package(X11 REQUIRED COMPONENTS Xtst)
find_package(ZLIB REQUIRED)

add_library(screen_reader STATIC ${PROJECT_SOURCE_DIR}/tests/support/screen_reader.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/scaled_frame.cpp)
target_include_directories(screen_reader PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(screen_reader PUBLIC console)

# Built only for what links it: the sanitizer presets build no window test.
add_library(x_session STATIC EXCLUDE_FROM_ALL
  ${CMAKE_CURRENT_LIST_DIR}/x_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windowed_program.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scaled_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_manager.cpp)
target_include_directories(x_session PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(x_session PUBLIC X11::X11 X11::Xtst GTest::gtest screen_reader PRIVATE ZLIB::ZLIB)
target_compile_definitions(x_session PRIVATE TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
