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

# The engine, the module and their Windows-side tests, cross-built as the top-level project with
# Qt for Windows (made once by scripts/windows-qt), then the folder that ships: build/.../dist.
if(NOT TOVREL_WINDOWS_QT_DIR)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/windows-qt --prefix
                  OUTPUT_VARIABLE TOVREL_WINDOWS_QT_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
set(TOVREL_WINDOWS_APP_BINARY_DIR ${CMAKE_BINARY_DIR}/windows-app)
set(TOVREL_WINDOWS_DIST_DIR ${CMAKE_BINARY_DIR}/dist CACHE INTERNAL "")
set(TOVREL_WINDOWS_APP_TEST_BIN_DIR ${TOVREL_WINDOWS_APP_BINARY_DIR}/test-bin CACHE INTERNAL "")
if(EXISTS ${TOVREL_WINDOWS_QT_DIR}/.complete)
  set(TOVREL_WINDOWS_QT_READY ON CACHE INTERNAL "")
  cmake_host_system_information(RESULT tovrel_cores QUERY NUMBER_OF_LOGICAL_CORES)
  if(tovrel_cores GREATER 4)
    set(tovrel_cores 4)
  endif()
  set(TOVREL_WINDOWS_JOBS ${tovrel_cores} CACHE STRING "Parallel jobs of the Windows module build")
  ExternalProject_Add(tovrel_windows_app
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${TOVREL_WINDOWS_APP_BINARY_DIR}
    CMAKE_GENERATOR Ninja
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${TOVREL_WINDOWS_QT_DIR}/lib/cmake/Qt6/qt.toolchain.cmake
      -DCMAKE_BUILD_TYPE=Release
      -DTOVREL_BUILD_TESTS=${tovrel_windows_build_tests}
      -DTOVREL_UNITY=${TOVREL_UNITY}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --parallel ${TOVREL_WINDOWS_JOBS}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD ON)

  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_target(tovrel_windows_dist ALL
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/windows_dist.py
            --host-bin ${TOVREL_WINDOWS_HOST_BIN_DIR}
            --app-bin ${TOVREL_WINDOWS_APP_BINARY_DIR}/bin
            --qt ${TOVREL_WINDOWS_QT_DIR}
            --compiler ${TOVREL_MINGW_CXX}
            --out ${TOVREL_WINDOWS_DIST_DIR}
    COMMENT "Windows folder: ${TOVREL_WINDOWS_DIST_DIR}"
    USES_TERMINAL)
  add_dependencies(tovrel_windows_dist tovrel_windows_host tovrel_windows_app)
else()
  set(TOVREL_WINDOWS_QT_READY OFF CACHE INTERNAL "")
  message(WARNING "Qt for Windows is not in ${TOVREL_WINDOWS_QT_DIR}: the Windows module is not "
                  "built and its tests fail. Run scripts/windows-qt, then configure again.")
endif()
