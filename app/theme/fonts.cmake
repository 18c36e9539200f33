# The typefaces, compiled into app_ui as resources: Poppins from the pinned npm package in
# tools/npm (:/fonts/poppins) and the Material Icons font from Debian's
# fonts-material-design-icons-iconfont (:/fonts/icons). Included once after app_ui is defined.
if(NOT TARGET tovrel_fonts)
  set(tovrel_poppins_dir ${PROJECT_SOURCE_DIR}/tools/npm/node_modules/@expo-google-fonts/poppins)
  set(tovrel_poppins_weights 100Thin 200ExtraLight 300Light 400Regular 500Medium 600SemiBold 700Bold
    800ExtraBold 900Black)
  set(TOVREL_POPPINS_FILES "")
  foreach(weight ${tovrel_poppins_weights})
    set(file ${tovrel_poppins_dir}/${weight}/Poppins_${weight}.ttf)
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "The Poppins font file ${file} is missing. Run scripts/setup (it installs "
        "the npm packages of tools/npm), then configure again.")
    endif()
    string(APPEND TOVREL_POPPINS_FILES "    <file alias=\"Poppins-${weight}.ttf\">${file}</file>\n")
  endforeach()
  set(TOVREL_ICON_FONT /usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf)
  if(NOT EXISTS ${TOVREL_ICON_FONT})
    message(FATAL_ERROR "The icon font ${TOVREL_ICON_FONT} is missing. Run scripts/setup (it installs "
      "fonts-material-design-icons-iconfont), then configure again.")
  endif()
  # DejaVu Sans for the exported reports: it has the signs and the letters of every name.
  set(TOVREL_REPORT_FONT_DIR /usr/share/fonts/truetype/dejavu)
  if(NOT EXISTS ${TOVREL_REPORT_FONT_DIR}/DejaVuSans.ttf OR NOT EXISTS ${TOVREL_REPORT_FONT_DIR}/DejaVuSans-Bold.ttf)
    message(FATAL_ERROR "DejaVu Sans is missing in ${TOVREL_REPORT_FONT_DIR}. Run scripts/setup (it installs "
      "fonts-dejavu-core), then configure again.")
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/poppins.qrc.in ${CMAKE_BINARY_DIR}/fonts/poppins.qrc @ONLY)
  set(tovrel_font_resources ${CMAKE_BINARY_DIR}/fonts/poppins.qrc)
  # Liberation Serif for the printed test pages away from Windows: it has the metrics of Times New
  # Roman, so lines and pages break as they do in a Windows print (which uses the system's face).
  if(NOT WIN32)
    set(TOVREL_PRINT_FONT_DIR /usr/share/fonts/truetype/liberation2)
    foreach(style Regular Bold Italic BoldItalic)
      if(NOT EXISTS ${TOVREL_PRINT_FONT_DIR}/LiberationSerif-${style}.ttf)
        message(FATAL_ERROR "Liberation Serif is missing in ${TOVREL_PRINT_FONT_DIR}. Run scripts/setup (it "
          "installs fonts-liberation2), then configure again.")
      endif()
    endforeach()
    configure_file(${CMAKE_CURRENT_LIST_DIR}/print_fonts.qrc.in ${CMAKE_BINARY_DIR}/fonts/print_fonts.qrc @ONLY)
    list(APPEND tovrel_font_resources ${CMAKE_BINARY_DIR}/fonts/print_fonts.qrc)
  endif()

  # The compiled resource goes straight into every program and module that links app_ui, as an
  # object file of its own: inside the static app_ui nothing would refer to it and the linker
  # would drop its registration.
  add_library(tovrel_fonts OBJECT ${tovrel_font_resources})
  set_target_properties(tovrel_fonts PROPERTIES AUTORCC ON AUTOMOC OFF AUTORCC_OPTIONS "--no-compress")
  target_link_libraries(tovrel_fonts PRIVATE Qt6::Core)
  add_library(tovrel_fonts_objects INTERFACE)
  target_sources(tovrel_fonts_objects INTERFACE $<TARGET_OBJECTS:tovrel_fonts>)
  add_dependencies(tovrel_fonts_objects tovrel_fonts)
  target_link_libraries(app_ui INTERFACE tovrel_fonts_objects)
endif()
