# Cross-compiles for 64-bit Windows with Debian's mingw-w64.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The posix thread model, because GCC 12's win32 model has no std::thread or
# std::mutex (GoogleTest and the tests use them). By default everything is linked
# statically, so the .exe files run under Wine, or on a bare Windows machine, without
# DLLs beside them. With -DORVEK_MINGW_STATIC_RUNTIME=OFF the GCC runtime stays in its
# DLLs: Qt's DLLs and the program must share one C++ runtime (one heap, one set of
# type infos for exceptions), so that build ships the runtime DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORVEK_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${ORVEK_MINGW_TRIPLE}-gcc-posix ${ORVEK_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${ORVEK_MINGW_TRIPLE}-g++-posix ${ORVEK_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${ORVEK_MINGW_TRIPLE}-windres)

# Qt for Windows lives outside the mingw sysroot (scripts/build-qt-windows.sh).
set(CMAKE_FIND_ROOT_PATH /usr/${ORVEK_MINGW_TRIPLE} ${ORVEK_QT_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVEK_MINGW_STATIC_RUNTIME ORVEK_QT_PREFIX)
if(NOT DEFINED ORVEK_MINGW_STATIC_RUNTIME OR ORVEK_MINGW_STATIC_RUNTIME)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
endif()

# Test executables run under Wine when it is there; `make test-windows` sets up the
# prefix and the environment it runs in.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(ORVEK_WINE NAMES wine wine64)
  if(ORVEK_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVEK_WINE})
  endif()
endif()
