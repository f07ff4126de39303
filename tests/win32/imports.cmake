# Checks that PROGRAM imports only the system DLLs its start needs (OBJDUMP: the toolchain's
# objdump): the accessibility and automation libraries are loaded when a screen reader first
# asks, so that a start without one pays nothing for them.
# objdump's headings are translated under the caller's locale ("Имя DLL:" under Russian).
set(ENV{LC_ALL} C)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE code)
if(NOT code STREQUAL "0")
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed: ${code}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${dump}")
set(imports "")
foreach(line IN LISTS lines)
  string(REPLACE "DLL Name: " "" name "${line}")
  string(TOUPPER "${name}" name)
  list(APPEND imports "${name}")
endforeach()
list(SORT imports)
set(expected COMCTL32.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL USER32.DLL)
if(NOT imports STREQUAL expected)
  message(FATAL_ERROR "imports ${imports}, expected ${expected}")
endif()
message(STATUS "imports ${imports}")
