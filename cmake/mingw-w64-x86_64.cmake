# Cross-builds the Windows program with Debian's x86_64 mingw-w64 compilers, posix thread model
# (the win32 model cannot build GoogleTest or std::thread).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained executable: the C and C++ run-times and winpthread linked in, so that only
# system DLLs are imported.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run under wine, in a throw-away prefix inside the build tree (see cmake/wine.cmake).
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  get_filename_component(_formula_tools "${CMAKE_CURRENT_LIST_DIR}/../tools" ABSOLUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${_formula_tools}/wine-run.sh" "${CMAKE_BINARY_DIR}/wineprefix")
endif()
