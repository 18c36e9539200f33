# Shared target settings: warnings as errors in our code, one precompiled header per layer.

# Qt's test module defines the test's build and source folders as absolute paths in every test
# source. No test reads them, and they would keep each clone's test objects out of the compiler
# cache.
if(TARGET Qt6::Test)
  get_target_property(tovrel_test_defs Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
  list(FILTER tovrel_test_defs EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
  set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${tovrel_test_defs}")
endif()

function(tovrel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-error=deprecated-declarations)
endfunction()

# Heavy headers every Qt layer includes; precompiled once per target.
set(TOVREL_PCH_CORE
  <QObject> <QString> <QStringList> <QByteArray> <QList> <QHash> <QMap> <QVariant> <QPointer>
  <QTimer> <QUrl> <QDateTime> <QNetworkAccessManager> <QNetworkReply> <QNetworkRequest>
  <async/task.h> <async/awaiters.h>
  <nlohmann/json.hpp> <optional> <functional> <memory> <vector> <string> <chrono>)
set(TOVREL_PCH_WIDGETS ${TOVREL_PCH_CORE}
  <QWidget> <QLabel> <QPushButton> <QLineEdit> <QBoxLayout> <QPainter> <QApplication>)
# The tests' header: the widgets' one, the test library and the fixture's headers. One target
# makes it and every widget test reuses it (see tovrel_add_test).
set(TOVREL_PCH_TESTS ${TOVREL_PCH_WIDGETS} <QTest> <QSignalSpy> <QTemporaryDir> <QAbstractButton>
  <services/api_service.h> <widgets/page.h>)

function(tovrel_pch target kind)
  if(kind STREQUAL "widgets")
    target_precompile_headers(${target} PRIVATE ${TOVREL_PCH_WIDGETS})
  else()
    target_precompile_headers(${target} PRIVATE ${TOVREL_PCH_CORE})
  endif()
endfunction()

# Adds every subfolder of the current folder that has its own CMakeLists.txt.
function(tovrel_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt
       AND NOT ${child} IN_LIST ARGN)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# A test executable: every QObject test class in SOURCES registers itself with
# TOVREL_REGISTER_TEST and runs under the shared main; CTest sees one test per executable.
function(tovrel_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE tovrel_test_main ${T_LIBS} Qt6::Test)
  tovrel_warnings(${name})
  # A test built on the app's layers compiles with the same flags as the header's maker.
  if(TARGET tovrel_test_pch AND "tovrel_app_test_support" IN_LIST T_LIBS)
    target_precompile_headers(${name} REUSE_FROM tovrel_test_pch)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TOVREL_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output;QT_LOGGING_RULES=qt.qpa.*=false"
    TIMEOUT 600)
endfunction()
