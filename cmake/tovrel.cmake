# Shared target settings: warnings as errors in our code, one precompiled header per layer.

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
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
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
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TOVREL_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output;QT_LOGGING_RULES=qt.qpa.*=false"
    TIMEOUT 600)
endfunction()
