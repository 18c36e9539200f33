# Cross-builds the Windows host (and, with the tests, its Windows-side test parts) as a project of
# its own with the mingw-w64 toolchain.
include(ExternalProject)

find_program(TOVREL_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix)
if(NOT TOVREL_MINGW_CXX)
  message(FATAL_ERROR "TOVREL_BUILD_WINDOWS_HOST needs x86_64-w64-mingw32-g++-posix "
                      "(run scripts/setup, or configure with -DTOVREL_BUILD_WINDOWS_HOST=OFF)")
endif()

set(TOVREL_WINDOWS_HOST_BINARY_DIR ${CMAKE_BINARY_DIR}/windows-host)
# The deliverable folder and the folder of the Windows-side test parts.
set(TOVREL_WINDOWS_HOST_BIN_DIR ${TOVREL_WINDOWS_HOST_BINARY_DIR}/bin CACHE INTERNAL "")
set(TOVREL_WINDOWS_HOST_TEST_BIN_DIR ${TOVREL_WINDOWS_HOST_BINARY_DIR}/test-bin CACHE INTERNAL "")

set(tovrel_windows_build_tests OFF)
if(TOVREL_BUILD_TESTS)
  set(tovrel_windows_build_tests ON)
endif()

ExternalProject_Add(tovrel_windows_host
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/windows
  BINARY_DIR ${TOVREL_WINDOWS_HOST_BINARY_DIR}
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DTOVREL_ENGINE_INCLUDE_DIR=${PROJECT_SOURCE_DIR}/engine/include
    -DTOVREL_WINDOWS_BUILD_TESTS=${tovrel_windows_build_tests}
    -DTOVREL_WINDOWS_TESTS_DIR=${PROJECT_SOURCE_DIR}/tests/windows_host/win
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --parallel 2
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)
