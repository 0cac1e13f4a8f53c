# The layering check: each layer may include only what lies below it.  Run as
#   cmake -DCOMPILE_COMMANDS=build/compile_commands.json -DSOURCE_DIR=. -DWORK_DIR=...
#         -DPLAYER_LAYERS_FILE=build/player/layers.cmake -P CheckLayering.cmake
# For every distinct compile command of a file of a layer (as the build really runs it: flags,
# definitions, include path), planted files that include what that layer must not see must each
# fail to compile, and fail on that include; a planted file with what it may see must compile.
#   plugin/, installer/  only the toolbox's view of the platform, OpenGL, GLU and the C/C++
#                        library: no Qt, TagLib, Lua, libmpv, player, host or internal toolbox header,
#                        and neither the other of the two
#   toolbox/             the bottom layer: nothing of the plug-in, the installer or the player
#   player/LAYER/        only the player's layers below it (host, library, scripting, playback,
#                        scenario, mpris, app, as player/CMakeLists.txt orders them), the
#                        toolbox's view and host side, never its internals
# Includes that climb out of a layer's folder with ".." would get past any include path, so the
# sources are searched for them.
cmake_minimum_required(VERSION 3.25)

foreach(var COMPILE_COMMANDS SOURCE_DIR WORK_DIR PLAYER_LAYERS_FILE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckLayering.cmake needs -D${var}=...")
  endif()
endforeach()
get_filename_component(SOURCE_DIR ${SOURCE_DIR} REALPATH)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# Planted files: a name, then the include line.
set(PLANTS
  qt_widget        "#include <QString>"
  qt_module_path   "#include <QtCore/QString>"
  taglib           "#include <taglib/tag.h>"
  lua              "#include <lua.hpp>"
  lua_versioned    "#include <lua5.4/lauxlib.h>"
  mpv              "#include <mpv/client.h>"
  toolbox_host     "#include \"toolbox/host/HostScripting.h\""
  toolbox_host_qt  "#include \"toolbox/host/HostPort.h\""
  toolbox_internal "#include \"toolbox/internal/GrafPortImpl.h\""
  plugin           "#include \"plugin/host/C_Track.h\""
  installer        "#include \"installer/C_MarlivoInstaller.h\""
  player_host      "#include \"player/host/PluginHost.h\""
  player_library   "#include \"player/library/Track.h\""
  player_scripting "#include \"player/scripting/ScriptingInterface.h\""
  player_playback  "#include \"player/playback/Playback.h\""
  player_scenario  "#include \"player/scenario/Scenario.h\""
  player_mpris     "#include \"player/mpris/MprisMetadata.h\""
  player_app       "#include \"player/app/Options.h\"")
set(ALL_PLAYER player_host player_library player_scripting player_playback player_scenario player_mpris
  player_app)

# What each layer must not include, and the control it must compile.
set(OUTSIDE qt_widget qt_module_path taglib lua lua_versioned mpv toolbox_host toolbox_host_qt toolbox_internal
  ${ALL_PLAYER})
set(forbidden_plugin ${OUTSIDE} installer)
set(forbidden_installer ${OUTSIDE} plugin)
set(forbidden_toolbox plugin installer ${ALL_PLAYER})
set(PLATFORM_CONTROL [=[
#include <GL/gl.h>
#include <GL/glu.h>
#include <cstdio>
#include <string>
#include "toolbox/AGL.h"
#include "toolbox/MacWindows.h"
#include "toolbox/VisualPlugin.h"
int PlantedControl() { return static_cast<int>(sizeof(Rect)); }
]=])
set(control_plugin "${PLATFORM_CONTROL}")
set(control_installer "${PLATFORM_CONTROL}")
set(control_toolbox [=[
#include <QString>
#include "toolbox/QuickDraw.h"
#include "toolbox/host/HostPort.h"
#include "toolbox/internal/GrafPortImpl.h"
int PlantedControl() { return 0; }
]=])
# The player's layers and the layers each may use, as player/CMakeLists.txt writes them.
include(${PLAYER_LAYERS_FILE})
foreach(layer ${PLAYER_LAYERS})
  set(forbidden_player_${layer} plugin installer toolbox_internal)
  foreach(other ${PLAYER_LAYERS})
    if(NOT other STREQUAL layer AND NOT other IN_LIST PLAYER_USES_${layer})
      list(APPEND forbidden_player_${layer} player_${other})
    endif()
  endforeach()
  set(control_player_${layer} "#include <QString>\n#include \"toolbox/QuickDraw.h\"\n#include \"toolbox/host/HostPort.h\"\n")
  foreach(allowed ${PLAYER_USES_${layer}} ${layer})
    list(FIND PLANTS player_${allowed} at)
    math(EXPR at "${at} + 1")
    list(GET PLANTS ${at} line)
    string(APPEND control_player_${layer} "${line}\n")
  endforeach()
  string(APPEND control_player_${layer} "int PlantedControl() { return 0; }\n")
endforeach()

list(LENGTH PLANTS count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET PLANTS ${i} name)
  list(GET PLANTS ${j} line)
  file(WRITE ${WORK_DIR}/planted_${name}.cpp "${line}\nint Planted() { return 0; }\n")
  set(line_${name} "${line}")
endforeach()

# The compile commands of every layer's sources, each reduced to its flags (no source, object or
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
  if(file MATCHES "^${SOURCE_DIR}/(plugin|installer|toolbox)/")
    set(layer ${CMAKE_MATCH_1})
  elseif(file MATCHES "^${SOURCE_DIR}/player/([a-z]+)/")
    set(layer player_${CMAKE_MATCH_1})
  else()
    continue()
  endif()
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
  set(kind_${kinds}_layer ${layer})
  list(APPEND layers_seen ${layer})
  math(EXPR kinds "${kinds} + 1")
endforeach()
set(expected plugin installer toolbox)
foreach(layer ${PLAYER_LAYERS})
  list(APPEND expected player_${layer})
endforeach()
foreach(layer ${expected})
  if(NOT layer IN_LIST layers_seen)
    message(FATAL_ERROR "no compile command for a file of the layer ${layer} in ${COMPILE_COMMANDS}")
  endif()
endforeach()

set(failures)
math(EXPR last "${kinds} - 1")
foreach(k RANGE 0 ${last})
  set(who "${kind_${k}_who}")
  set(layer ${kind_${k}_layer})
  list(LENGTH failures before)
  foreach(name ${forbidden_${layer}})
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
  file(WRITE ${WORK_DIR}/planted_control_${layer}.cpp "${control_${layer}}")
  execute_process(COMMAND ${kind_${k}_flags} -fsyntax-only ${WORK_DIR}/planted_control_${layer}.cpp
    WORKING_DIRECTORY ${kind_${k}_dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(APPEND failures "what ${layer} may include does not compile with the flags of ${who}:\n${err}")
  endif()
  list(LENGTH failures after)
  if(after EQUAL before)
    list(LENGTH forbidden_${layer} refused)
    message(STATUS "flags of ${who}: ${refused} planted includes refused, what ${layer} may include compiles")
  endif()
endforeach()

# Includes that climb out with "..".
file(GLOB_RECURSE sources ${SOURCE_DIR}/plugin/*.h ${SOURCE_DIR}/plugin/*.cpp
  ${SOURCE_DIR}/installer/*.h ${SOURCE_DIR}/installer/*.cpp ${SOURCE_DIR}/toolbox/*.h ${SOURCE_DIR}/toolbox/*.cpp
  ${SOURCE_DIR}/player/*.h ${SOURCE_DIR}/player/*.cpp)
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
message(STATUS "layering holds for ${kinds} kinds of compile commands")
