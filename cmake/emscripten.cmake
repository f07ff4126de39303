# The web build: Debian's emscripten (its own clang, libc++ and node), for the page's module and the
# tests that run under node.
set(FORMULA_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Where emscripten is installed")
include(${FORMULA_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
# The libc++ of Debian 12's emscripten predates std::bit_cast; every source sees it through this header.
if(NOT CMAKE_CXX_FLAGS_INIT MATCHES "emscripten_compat")
  string(APPEND CMAKE_CXX_FLAGS_INIT " -include ${CMAKE_CURRENT_LIST_DIR}/emscripten_compat.h")
endif()
