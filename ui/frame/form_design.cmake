# Reads the main window's definition, form_design.json beside this file, and writes the forms the
# programs take it in: the C++ header of constexpr data, the Windows resource script's definition
# table and the page's stylesheet rules. Each writer runs when CMake configures, and the JSON is a
# configure dependency, so a change of the definition reaches every program at its next build.

set(FORMULA_FORM_DESIGN_JSON ${CMAKE_CURRENT_LIST_DIR}/form_design.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${FORMULA_FORM_DESIGN_JSON})

# Writes `content` to `path` only where it differs from what stands there, so that an unchanged
# definition rebuilds nothing.
function(_formula_write_if_changed path content)
  set(draft ${CMAKE_CURRENT_BINARY_DIR}/form_design.draft)
  file(WRITE ${draft} "${content}")
  configure_file(${draft} ${path} COPYONLY)
  file(REMOVE ${draft})
endfunction()

# Sets `out` to the JSON value at the given keys; a missing key ends the configuration.
function(_formula_design_get out)
  file(READ ${FORMULA_FORM_DESIGN_JSON} json)
  string(JSON value ERROR_VARIABLE error GET "${json}" ${ARGN})
  if(error)
    message(FATAL_ERROR "${FORMULA_FORM_DESIGN_JSON}: ${error}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# Sets `out` to the type of the JSON value at the given keys (NULL, NUMBER, STRING, ...).
function(_formula_design_type out)
  file(READ ${FORMULA_FORM_DESIGN_JSON} json)
  string(JSON type ERROR_VARIABLE error TYPE "${json}" ${ARGN})
  if(error)
    set(type NONE)
  endif()
  set(${out} ${type} PARENT_SCOPE)
endfunction()

# Sets `out` to a box's four numbers, "left;top;width;height", at the given keys.
function(_formula_design_box out)
  set(box)
  foreach(edge left top width height)
    _formula_design_get(value ${ARGN} ${edge})
    list(APPEND box ${value})
  endforeach()
  set(${out} "${box}" PARENT_SCOPE)
endfunction()

# Sets `out` to the number of controls, and `last` to the index of the last one.
function(_formula_design_controls out last)
  file(READ ${FORMULA_FORM_DESIGN_JSON} json)
  string(JSON count LENGTH "${json}" controls)
  math(EXPR index "${count} - 1")
  set(${out} ${count} PARENT_SCOPE)
  set(${last} ${index} PARENT_SCOPE)
endfunction()

# Sets `out` to the controls' indices in the order a window system that derives the tab order and
# each box's name from the order of creation wants them: the controls that take no focus and name
# no box first, in the definition's order; then each tab stop in tab order, each just after the
# labels that name it.
function(_formula_design_creation_order out)
  _formula_design_controls(count last)
  set(order)
  set(stops)
  foreach(i RANGE ${last})
    _formula_design_type(tab controls ${i} tabOrder)
    _formula_design_type(named controls ${i} labelFor)
    if(tab STREQUAL "NUMBER")
      _formula_design_get(place controls ${i} tabOrder)
      list(APPEND stops "${place}:${i}")
    elseif(NOT named STREQUAL "STRING")
      list(APPEND order ${i})
    endif()
  endforeach()
  list(SORT stops COMPARE NATURAL)
  foreach(stop IN LISTS stops)
    string(REGEX REPLACE "^[0-9]+:" "" i "${stop}")
    _formula_design_get(name controls ${i} name)
    foreach(j RANGE ${last})
      _formula_design_type(named controls ${j} labelFor)
      if(named STREQUAL "STRING")
        _formula_design_get(target controls ${j} labelFor)
        if(target STREQUAL name)
          list(APPEND order ${j})
        endif()
      endif()
    endforeach()
    list(APPEND order ${i})
  endforeach()
  list(LENGTH order placed)
  if(NOT placed EQUAL count)
    message(FATAL_ERROR "${FORMULA_FORM_DESIGN_JSON}: a label names no tab stop")
  endif()
  set(${out} "${order}" PARENT_SCOPE)
endfunction()

# Sets `out` to `text` as a C++ string literal's contents: backslashes and quotes escaped. The
# definition holds no control characters.
function(_formula_cxx_escaped out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Sets `out` to the UTF-16 code units of a UTF-8 text as resource-script words ("0x0424, ..."),
# ended by a zero word.
function(_formula_rc_words out text)
  string(HEX "${text}" hex)
  string(LENGTH "${hex}" digits)
  set(words)
  set(at 0)
  while(at LESS digits)
    string(SUBSTRING "${hex}" ${at} 2 byte)
    math(EXPR lead "0x${byte}")
    if(lead LESS 128)
      set(length 1)
      set(code ${lead})
    elseif(lead LESS 224)
      set(length 2)
      math(EXPR code "${lead} & 31")
    elseif(lead LESS 240)
      set(length 3)
      math(EXPR code "${lead} & 15")
    else()
      set(length 4)
      math(EXPR code "${lead} & 7")
    endif()
    foreach(k RANGE 1 ${length})
      if(k LESS length)
        math(EXPR next "${at} + 2 * ${k}")
        string(SUBSTRING "${hex}" ${next} 2 byte)
        math(EXPR code "(${code} << 6) | (0x${byte} & 63)")
      endif()
    endforeach()
    math(EXPR at "${at} + 2 * ${length}")
    if(code GREATER_EQUAL 65536)
      math(EXPR high "0xD800 + ((${code} - 65536) >> 10)" OUTPUT_FORMAT HEXADECIMAL)
      math(EXPR low "0xDC00 + ((${code} - 65536) & 1023)" OUTPUT_FORMAT HEXADECIMAL)
      list(APPEND words ${high} ${low})
    else()
      math(EXPR unit "${code}" OUTPUT_FORMAT HEXADECIMAL)
      list(APPEND words ${unit})
    endif()
  endwhile()
  list(APPEND words 0)
  list(JOIN words ", " joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

# Writes the C++ header ui/frame/form_design_data.h below `folder`: kFormDesign and its controls,
# as the types of ui/frame/form_design.h give them.
function(formula_write_form_design_header folder)
  set(kinds label Label picture Picture edit Edit button Button memo Memo)
  _formula_design_controls(count last)
  set(controls "")
  foreach(i RANGE ${last})
    _formula_design_get(name controls ${i} name)
    _formula_design_get(kind controls ${i} kind)
    list(FIND kinds ${kind} at)
    math(EXPR odd "${at} % 2")
    if(at LESS 0 OR odd)
      message(FATAL_ERROR "${FORMULA_FORM_DESIGN_JSON}: ${name} is of no known kind: ${kind}")
    endif()
    math(EXPR at "${at} + 1")
    list(GET kinds ${at} enumerator)
    _formula_design_box(box controls ${i} box)
    list(JOIN box ", " box)
    _formula_design_get(text controls ${i} text)
    _formula_cxx_escaped(text "${text}")
    _formula_design_type(tab controls ${i} tabOrder)
    set(tabOrder kNoTabStop)
    if(tab STREQUAL "NUMBER")
      _formula_design_get(tabOrder controls ${i} tabOrder)
    endif()
    _formula_design_type(named controls ${i} labelFor)
    set(labelFor "")
    if(named STREQUAL "STRING")
      _formula_design_get(labelFor controls ${i} labelFor)
    endif()
    _formula_design_get(accessibleName controls ${i} accessibleName)
    _formula_cxx_escaped(accessibleName "${accessibleName}")
    _formula_design_type(pictured controls ${i} picture)
    set(picture "{}")
    if(pictured STREQUAL "OBJECT")
      _formula_design_get(file controls ${i} picture file)
      _formula_design_get(width controls ${i} picture width)
      _formula_design_get(height controls ${i} picture height)
      set(picture "{ \"${file}\", { ${width}, ${height} } }")
    endif()
    string(APPEND controls "    { \"${name}\", ControlKind::${enumerator}, { ${box} }, u\"${text}\", ${tabOrder},\n"
                           "        \"${labelFor}\", u\"${accessibleName}\", ${picture} },\n")
  endforeach()

  _formula_design_get(name name)
  _formula_design_get(caption caption)
  _formula_cxx_escaped(caption "${caption}")
  _formula_design_get(left position left)
  _formula_design_get(top position top)
  _formula_design_get(outerWidth outerSize width)
  _formula_design_get(outerHeight outerSize height)
  _formula_design_get(clientWidth clientSize width)
  _formula_design_get(clientHeight clientSize height)
  _formula_design_get(red color red)
  _formula_design_get(green color green)
  _formula_design_get(blue color blue)
  _formula_design_get(face font face)
  _formula_cxx_escaped(face "${face}")
  _formula_design_get(fontHeight font height)
  _formula_design_get(density designDensity)
  _formula_design_get(textHeight textHeight)
  _formula_design_get(editBorders editBorders)

  _formula_write_if_changed(${folder}/ui/frame/form_design_data.h
"// Written by the build from ui/frame/form_design.json; included by ui/frame/form_design.h.
#pragma once

namespace frame {

inline constexpr ControlDesign kControlDesigns[] = {
${controls}};

inline constexpr FormDesign kFormDesign {
    \"${name}\",
    u\"${caption}\",
    { ${left}, ${top}, ${outerWidth}, ${outerHeight} },
    { ${clientWidth}, ${clientHeight} },
    { ${red}, ${green}, ${blue} },
    u\"${face}\",
    ${fontHeight},
    ${density},
    ${textHeight},
    ${editBorders},
    kControlDesigns,
};

} // namespace frame
")
endfunction()

# Writes the main window's definition table of the Windows resource script to `path`, as the
# program's window_definition.cpp reads it: 16-bit words, each text as its UTF-16 code units
# ended by a zero word (windres takes the bytes of a wide string literal in RCDATA one by one,
# whatever the code page, so the units are written as numbers).
#   caption, left, top, width, height, background red, green, blue,
#   font face, font height (the character height, stored positive), design density,
#   height of "0" in the font at that density, number of controls;
# then per control, in the order of creation (the tab order follows it, and each label stands
# just before the box it names, which is how screen readers find a box's name):
#   kind, identifier, left, top, width, height, bitmap (0 for none), text.
# Kinds, identifiers and bitmaps are the names of resources/win32/resource.h: KIND_<KIND>,
# IDC_<NAME> and IDB_<NAME>.
function(formula_write_form_design_rc path)
  _formula_design_get(caption caption)
  _formula_rc_words(caption "${caption}")
  _formula_design_get(left position left)
  _formula_design_get(top position top)
  _formula_design_get(width outerSize width)
  _formula_design_get(height outerSize height)
  _formula_design_get(red color red)
  _formula_design_get(green color green)
  _formula_design_get(blue color blue)
  _formula_design_get(face font face)
  _formula_rc_words(face "${face}")
  _formula_design_get(fontHeight font height)
  math(EXPR characterHeight "-(${fontHeight})")
  _formula_design_get(density designDensity)
  _formula_design_get(textHeight textHeight)
  _formula_design_controls(count last)
  set(rows "  ${caption},\n  ${left}, ${top}, ${width}, ${height}, ${red}, ${green}, ${blue},\n"
           "  ${face},\n  ${characterHeight}, ${density}, ${textHeight}, ${count}")
  string(JOIN "" rows ${rows})
  _formula_design_creation_order(order)
  foreach(i IN LISTS order)
    _formula_design_get(name controls ${i} name)
    string(TOUPPER "${name}" id)
    _formula_design_get(kind controls ${i} kind)
    string(TOUPPER "${kind}" kind)
    _formula_design_box(box controls ${i} box)
    list(JOIN box ", " box)
    set(bitmap 0)
    _formula_design_type(pictured controls ${i} picture)
    if(pictured STREQUAL "OBJECT")
      set(bitmap IDB_${id})
    endif()
    _formula_design_get(text controls ${i} text)
    _formula_rc_words(text "${text}")
    string(APPEND rows ",\n  KIND_${kind}, IDC_${id}, ${box}, ${bitmap}, ${text}")
  endforeach()
  _formula_write_if_changed(${path}
"// Written by the build from ui/frame/form_design.json; included by resources/win32/formula.rc.
IDR_UNIT1 RCDATA
BEGIN
${rows}
END
")
endfunction()

# Writes the page's stylesheet to `output`: `source` with its line
#   /* The window's design: written here by the build from ui/frame/form_design.json. */
# followed by the rules of the definition: the window's client size, the reach of the controls
# (the smallest the window shrinks to), each control's place (a label's corner only: it fits its
# text), and the design constants the page's module reads, the text height and the input boxes'
# borders.
function(formula_write_form_design_css source output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  _formula_design_get(clientWidth clientSize width)
  _formula_design_get(clientHeight clientSize height)
  _formula_design_get(textHeight textHeight)
  _formula_design_get(editBorders editBorders)
  _formula_design_controls(count last)
  set(reachWidth 0)
  set(reachHeight 0)
  set(places "")
  foreach(i RANGE ${last})
    _formula_design_get(name controls ${i} name)
    _formula_design_get(kind controls ${i} kind)
    _formula_design_box(box controls ${i} box)
    list(GET box 0 left)
    list(GET box 1 top)
    list(GET box 2 width)
    list(GET box 3 height)
    math(EXPR right "${left} + ${width}")
    math(EXPR bottom "${top} + ${height}")
    if(right GREATER reachWidth)
      set(reachWidth ${right})
    endif()
    if(bottom GREATER reachHeight)
      set(reachHeight ${bottom})
    endif()
    if(kind STREQUAL "label")
      string(APPEND places "#${name} { left: ${left}px; top: ${top}px; }\n")
    else()
      string(APPEND places "#${name} { left: ${left}px; top: ${top}px; width: ${width}px; height: ${height}px; }\n")
    endif()
  endforeach()
  set(marker "/* The window's design: written here by the build from ui/frame/form_design.json. */\n")
  file(READ ${source} css)
  string(FIND "${css}" "${marker}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${source} has no line ${marker}")
  endif()
  string(REPLACE "${marker}"
"/* The window's design, from ui/frame/form_design.json. */
.window {
  width: ${clientWidth}px;
  height: ${clientHeight}px;
  --reach-width: ${reachWidth}px;
  --reach-height: ${reachHeight}px;
  --design-text-height: ${textHeight};
  --edit-borders: ${editBorders};
}
.client {
  width: ${reachWidth}px;
  height: ${reachHeight}px;
}
${places}" css "${css}")
  _formula_write_if_changed(${output} "${css}")
endfunction()
