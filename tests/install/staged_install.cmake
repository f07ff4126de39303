# STEP=stage installs BUILD_DIR into a fresh PREFIX. STEP=check then checks that the files a
# desktop looks for are in place and agree with each other: the desktop entry's Exec and Icon,
# the icon sizes, and the metainfo's launchable and binary.
#   cmake -DSTEP=stage -DBUILD_DIR=... -DCONFIG=... -DPREFIX=... -P staged_install.cmake
#   cmake -DSTEP=check -DPREFIX=... -DBINDIR=bin -DDATADIR=share -DMETAINFO=... -P staged_install.cmake

if(STEP STREQUAL "stage")
  file(REMOVE_RECURSE ${PREFIX})
  set(config_args)
  if(CONFIG)
    set(config_args --config ${CONFIG})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} ${config_args}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
  endif()
  return()
endif()

set(problems)
macro(problem text)
  list(APPEND problems "${text}")
endmacro()

set(desktop_entry ${PREFIX}/${DATADIR}/applications/formula.desktop)
set(metainfo ${PREFIX}/${DATADIR}/metainfo/${METAINFO})
foreach(file ${desktop_entry} ${metainfo})
  if(NOT EXISTS ${file})
    problem("not installed: ${file}")
  endif()
endforeach()

if(EXISTS ${desktop_entry})
  file(STRINGS ${desktop_entry} exec_line REGEX "^Exec=")
  string(REGEX REPLACE "^Exec=([^ ]+).*" "\\1" exec "${exec_line}")
  if(NOT IS_ABSOLUTE "${exec}")
    set(exec ${PREFIX}/${BINDIR}/${exec})
  endif()
  if(NOT EXISTS ${exec} OR IS_DIRECTORY ${exec})
    problem("the desktop entry runs ${exec}, which is not installed")
  endif()
  file(STRINGS ${desktop_entry} icon_line REGEX "^Icon=")
  string(REGEX REPLACE "^Icon=" "" icon "${icon_line}")
else()
  set(icon formula)
endif()

# Every hicolor size directory holds the icon at exactly that size (the PNG header's width and
# height, big-endian at bytes 16 and 20).
foreach(size 16 24 32 48 64 128 256)
  set(file ${PREFIX}/${DATADIR}/icons/hicolor/${size}x${size}/apps/${icon}.png)
  if(NOT EXISTS ${file})
    problem("not installed: ${file}")
    continue()
  endif()
  file(READ ${file} header HEX OFFSET 16 LIMIT 8)
  string(SUBSTRING "${header}" 0 8 width)
  string(SUBSTRING "${header}" 8 8 height)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  if(NOT width EQUAL size OR NOT height EQUAL size)
    problem("${file} is ${width} x ${height}, not ${size} x ${size}")
  endif()
endforeach()

# The scalable icon, for software centres and panels of any density: an SVG drawing on the
# same 32-unit grid as the pictures.
set(scalable ${PREFIX}/${DATADIR}/icons/hicolor/scalable/apps/${icon}.svg)
if(NOT EXISTS ${scalable})
  problem("not installed: ${scalable}")
else()
  file(READ ${scalable} svg LIMIT 4096)
  if(NOT svg MATCHES "<svg xmlns=\"http://www.w3.org/2000/svg\"[^>]* viewBox=\"0 0 32 32\"")
    problem("${scalable} is not an SVG drawing of the icon's 32-unit grid")
  endif()
endif()

if(EXISTS ${metainfo})
  file(READ ${metainfo} xml)
  if(NOT xml MATCHES "<launchable type=\"desktop-id\">formula.desktop</launchable>")
    problem("the metainfo does not launch formula.desktop")
  endif()
  if(NOT xml MATCHES "<binary>formula</binary>")
    problem("the metainfo does not provide the binary formula")
  endif()
endif()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "staged install in ${PREFIX}:\n  ${text}")
endif()
message(STATUS "staged install in ${PREFIX} is complete")
