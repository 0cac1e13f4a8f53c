# The layering check: plug-in and installer code may include only the toolbox's view of the
# platform, OpenGL, GLU and the C/C++ library.  Run as
#   cmake -DCOMPILE_COMMANDS=build/compile_commands.json -DSOURCE_DIR=. -DWORK_DIR=... -P CheckLayering.cmake
# For every distinct compile command of a file of plugin/ or installer/ (as the build really runs
# it: flags, definitions, include path), planted files that include Qt, TagLib, Lua, the player
# or a host or internal toolbox header must each fail to compile, and fail on that include; a
# planted file with platform headers must compile.  Includes that climb out of plugin/ or
# installer/ with ".." would get past any include path, so the sources are searched for them.
cmake_minimum_required(VERSION 3.25)

foreach(var COMPILE_COMMANDS SOURCE_DIR WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckLayering.cmake needs -D${var}=...")
  endif()
endforeach()
get_filename_component(SOURCE_DIR ${SOURCE_DIR} REALPATH)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# Planted files: a name, then the include line.  Each forbidden one must fail on its include.
set(FORBIDDEN
  qt_widget       "#include <QString>"
  qt_module_path  "#include <QtCore/QString>"
  taglib          "#include <taglib/tag.h>"
  lua             "#include <lua.hpp>"
  lua_versioned   "#include <lua5.4/lauxlib.h>"
  player          "#include \"player/host/PluginHost.h\""
  toolbox_host    "#include \"toolbox/host/HostScripting.h\""
  toolbox_host_qt "#include \"toolbox/host/HostPort.h\""
  toolbox_internal "#include \"toolbox/internal/GrafPortImpl.h\"")
# The positive control: the plug-in's view of the platform, OpenGL and GLU compile.
set(ALLOWED [=[
#include <GL/gl.h>
#include <GL/glu.h>
#include <cstdio>
#include <string>
#include "toolbox/AGL.h"
#include "toolbox/MacWindows.h"
#include "toolbox/VisualPlugin.h"
int PlantedControl() { return static_cast<int>(sizeof(Rect)); }
]=])

set(planted)
list(LENGTH FORBIDDEN count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET FORBIDDEN ${i} name)
  list(GET FORBIDDEN ${j} line)
  file(WRITE ${WORK_DIR}/planted_${name}.cpp "${line}\nint Planted() { return 0; }\n")
  list(APPEND planted ${name})
  set(line_${name} "${line}")
endforeach()
file(WRITE ${WORK_DIR}/planted_control.cpp "${ALLOWED}")

# The compile commands of plugin/ and installer/, each reduced to its flags (no source, object or
# dependency file), one of each kind.
if(NOT EXISTS ${COMPILE_COMMANDS})
  message(FATAL_ERROR "${COMPILE_COMMANDS} is missing (CMAKE_EXPORT_COMPILE_COMMANDS)")
endif()
file(READ ${COMPILE_COMMANDS} json)
string(JSON entries LENGTH "${json}")
set(kinds 0)
set(layers_seen)
math(EXPR last "${entries} - 1")
foreach(i RANGE 0 ${last})
  string(JSON file GET "${json}" ${i} file)
  get_filename_component(file ${file} REALPATH)
  if(NOT file MATCHES "^${SOURCE_DIR}/(plugin|installer)/")
    continue()
  endif()
  set(layer ${CMAKE_MATCH_1})
  string(JSON command ERROR_VARIABLE no_command GET "${json}" ${i} command)
  if(no_command)
    message(FATAL_ERROR "compile command ${i} (${file}) has no \"command\" string")
  endif()
  string(JSON directory GET "${json}" ${i} directory)
  # The target, for the report: the object file sits in CMakeFiles/<target>.dir.
  file(RELATIVE_PATH who ${SOURCE_DIR} ${file})
  if(command MATCHES " -o [^ ]*CMakeFiles/([^/ ]+)\\.dir/")
    string(APPEND who " (${CMAKE_MATCH_1})")
  endif()
  separate_arguments(args UNIX_COMMAND "${command}")
  set(flags)
  set(skip OFF)
  list(LENGTH args nargs)
  set(k 0)
  foreach(arg ${args})
    if(skip)
      set(skip OFF)
    elseif(arg MATCHES "^-(o|MF|MT|MQ)$")
      set(skip ON)
    elseif(arg MATCHES "^-(c|MD|MMD)$")
    elseif(arg MATCHES "(^|/)ccache$" AND k EQUAL 0)
      # The launcher is left out: the check compiles, it does not cache.
    else()
      get_filename_component(real ${arg} REALPATH BASE_DIR ${directory})
      if(NOT real STREQUAL file)
        list(APPEND flags "${arg}")
      endif()
    endif()
    math(EXPR k "${k} + 1")
  endforeach()
  string(JOIN "\n" key ${directory} ${flags})
  list(FIND seen_keys "${key}" found)
  if(found GREATER -1)
    continue()
  endif()
  list(APPEND seen_keys "${key}")
  set(kind_${kinds}_who "${who}")
  set(kind_${kinds}_dir ${directory})
  set(kind_${kinds}_flags ${flags})
  list(APPEND layers_seen ${layer})
  math(EXPR kinds "${kinds} + 1")
endforeach()
foreach(layer plugin installer)
  if(NOT layer IN_LIST layers_seen)
    message(FATAL_ERROR "no compile command for a file of ${layer}/ in ${COMPILE_COMMANDS}")
  endif()
endforeach()

set(failures)
math(EXPR last "${kinds} - 1")
foreach(k RANGE 0 ${last})
  set(who "${kind_${k}_who}")
  list(LENGTH failures before)
  foreach(name ${planted})
    execute_process(COMMAND ${kind_${k}_flags} -fsyntax-only ${WORK_DIR}/planted_${name}.cpp
      WORKING_DIRECTORY ${kind_${k}_dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(line "${line_${name}}")
    string(REGEX REPLACE "^#include [<\"](.*)[>\"]$" "\\1" header "${line}")
    if(rc EQUAL 0)
      list(APPEND failures "${line} compiles with the flags of ${who}")
    elseif(NOT err MATCHES "planted_${name}\\.cpp:1:[0-9:]* fatal error: ${header}: No such file"
           AND NOT err MATCHES "guard/${header}:1:[0-9:]* error: #error")
      list(APPEND failures "${line} with the flags of ${who} fails, but not on that include:\n${err}")
    endif()
  endforeach()
  execute_process(COMMAND ${kind_${k}_flags} -fsyntax-only ${WORK_DIR}/planted_control.cpp
    WORKING_DIRECTORY ${kind_${k}_dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(APPEND failures "the platform headers do not compile with the flags of ${who}:\n${err}")
  endif()
  list(LENGTH failures after)
  if(after EQUAL before)
    message(STATUS "flags of ${who}: every planted include refused, the platform headers compile")
  endif()
endforeach()

# Includes that climb out with "..".
file(GLOB_RECURSE sources ${SOURCE_DIR}/plugin/*.h ${SOURCE_DIR}/plugin/*.cpp
  ${SOURCE_DIR}/installer/*.h ${SOURCE_DIR}/installer/*.cpp)
foreach(source ${sources})
  file(STRINGS ${source} climbing REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]*\\.\\./")
  foreach(line ${climbing})
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${source})
    list(APPEND failures "${rel}: ${line} (name headers from the include root, never with \"..\")")
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" report)
  message(FATAL_ERROR "Layering broken:\n${report}")
endif()
message(STATUS "layering holds for ${kinds} kinds of plug-in and installer compile commands")
