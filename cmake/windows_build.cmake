# The Windows side of the top-level project (included from CMakeLists.txt when cross-building).
# Header-only libraries come from the build machine's own headers, one folder each, so that no
# other host header is ever seen.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Test)
find_package(Qt6 6.4 OPTIONAL_COMPONENTS Multimedia MultimediaWidgets)

set(tovrel_header_only ${CMAKE_BINARY_DIR}/header-only)
file(MAKE_DIRECTORY ${tovrel_header_only})
file(CREATE_LINK /usr/include/nlohmann ${tovrel_header_only}/nlohmann SYMBOLIC)
add_library(nlohmann_json INTERFACE)
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${tovrel_header_only})

include(cmake/tovrel.cmake)
add_subdirectory(engine)
add_subdirectory(app)
if(TOVREL_BUILD_TESTS)
  add_subdirectory(tests/windows_app/win)
endif()
