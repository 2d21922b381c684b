# The Windows program folder: OrvekConfig.exe with everything it loads beside it, so
# that the folder copied alone to a machine with nothing installed starts.
#   OrvekConfig.exe, Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll, the GCC runtime DLLs
#   orvekconfig-cli.exe         the command line, a console program (cli/CMakeLists.txt
#                               installs it); it needs only the GCC runtime DLLs
#   platforms/qwindows.dll, styles/qwindowsvistastyle.dll
#   qtbase_ru.qm                Qt's own texts in Russian (ui/CMakeLists.txt installs it)
#   qt.conf                     tells Qt that its plugins are in this folder, and which
#                               font engine to use
#   licenses/                   Qt's and the runtime's licence texts
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)

install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets> DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
if(TARGET Qt6::QWindowsVistaStylePlugin)
  install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
endif()

# Qt's DLLs and the program share GCC's runtime DLLs (one C++ runtime for all of
# them); a compiler that links its runtime in statically has none to ship.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(IS_ABSOLUTE "${path}" AND EXISTS "${path}")
      file(REAL_PATH "${path}" path)
      install(FILES "${path}" DESTINATION .)
    endif()
  endforeach()
endif()

# Text is drawn with FreeType (built into this Qt) rather than through GDI and
# DirectWrite: under Wine those draw no Latin text in line edits and spin boxes
# with Qt 6.4, and FreeType draws the same glyphs on every Windows.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/qt.conf
     "[Paths]\nPrefix=.\nPlugins=.\n[Platforms]\nWindowsArguments=fontengine=freetype\n")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qt.conf DESTINATION .)

# Qt is LGPL 3 and is shipped as its own DLLs: its licence texts go beside them.
# scripts/build-qt-windows.sh copies them (and Debian's copyright file) into the Qt
# it builds; a Qt from the Qt installer has them in its own folder.
get_filename_component(ORVEK_QT_PREFIX_DIR "${Qt6_DIR}/../../.." ABSOLUTE)
file(GLOB ORVEK_QT_LICENCES "${ORVEK_QT_PREFIX_DIR}/share/licenses/qtbase/*")
if(NOT ORVEK_QT_LICENCES)
  message(WARNING "No licence texts in ${ORVEK_QT_PREFIX_DIR}/share/licenses/qtbase: ship Qt's licences by hand")
endif()
install(FILES ${ORVEK_QT_LICENCES} DESTINATION licenses/Qt)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/windows/LICENSES.txt DESTINATION licenses)
foreach(doc /usr/share/doc/gcc-mingw-w64-base/copyright /usr/share/doc/mingw-w64-common/copyright)
  if(EXISTS "${doc}")
    get_filename_component(package "${doc}" DIRECTORY)
    get_filename_component(package "${package}" NAME)
    install(FILES "${doc}" DESTINATION licenses/runtime RENAME "${package}.txt")
  endif()
endforeach()
