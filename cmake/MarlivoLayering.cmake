# Include trees by layer.  Plug-in and installer code compile against folders of the build tree
# that hold only what that code may see, so that a forbidden include fails to compile instead of
# compiling because the repository root is on the include path:
#   include/platform/toolbox/*.h  the plug-in's view of the platform (toolbox/*.h, links to them)
#   include/plugin/plugin         the plug-in's own folder (a link to it)
#   include/installer/installer   the installer's own folder (a link to it)
#   include/guard/...             headers that stop TagLib and Lua, whose headers sit under
#                                 /usr/include where every compile finds them
# The host (player/), the tests, the tools and the benchmarks use the repository root, which
# also shows toolbox/host/, toolbox/internal/ and player/.
set(MARLIVO_INCLUDE_TREES ${CMAKE_BINARY_DIR}/include)

# marlivo_include_tree(NAME FOLDER): include/NAME/FOLDER is a link to the repository's FOLDER;
# include/NAME is then an include root that shows FOLDER and nothing else of the repository.
function(marlivo_include_tree name folder)
  set(root ${MARLIVO_INCLUDE_TREES}/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${MARLIVO_ROOT}/${folder} ${root}/${folder} SYMBOLIC)
endfunction()

# marlivo_include_files(NAME FOLDER FILES...): include/NAME/FOLDER holds a link to each of FILES,
# so that include/NAME shows those headers of FOLDER and not its subfolders.
function(marlivo_include_files name folder)
  set(dir ${MARLIVO_INCLUDE_TREES}/${name}/${folder})
  file(REMOVE_RECURSE ${MARLIVO_INCLUDE_TREES}/${name})
  file(MAKE_DIRECTORY ${dir})
  foreach(file ${ARGN})
    get_filename_component(fname ${file} NAME)
    file(CREATE_LINK ${file} ${dir}/${fname} SYMBOLIC)
  endforeach()
endfunction()

# The guard: for every header of TagLib, Lua and libmpv, a header of the same name (as <taglib/tag.h>,
# <lua5.4/lua.hpp> and <lua.hpp> reach it) that stops the compile with a message.  Its folder
# comes before the system folders on the plug-in's and the installer's include path.
function(marlivo_include_guard)
  set(root ${MARLIVO_INCLUDE_TREES}/guard)
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  set(stopped)
  foreach(dir ${TAGLIB_INCLUDE_DIRS} ${LUA_INCLUDE_DIRS})
    get_filename_component(prefix ${dir} NAME)
    file(GLOB_RECURSE headers RELATIVE ${dir} ${dir}/*)
    foreach(header ${headers})
      list(APPEND stopped ${prefix}/${header})
    endforeach()
  endforeach()
  # libmpv (the player's sound) keeps its headers in mpv/ of the system's own folder, which
  # every compile reaches.
  find_path(MARLIVO_MPV_HEADERS mpv/client.h)
  if(MARLIVO_MPV_HEADERS)
    file(GLOB headers RELATIVE ${MARLIVO_MPV_HEADERS} ${MARLIVO_MPV_HEADERS}/mpv/*.h)
    list(APPEND stopped ${headers})
  endif()
  # Lua's headers are also known by their bare names where a Lua package puts them into
  # /usr/include itself.
  foreach(dir ${LUA_INCLUDE_DIRS})
    file(GLOB headers RELATIVE ${dir} ${dir}/*.h ${dir}/*.hpp)
    list(APPEND stopped ${headers})
  endforeach()
  list(REMOVE_DUPLICATES stopped)
  foreach(header ${stopped})
    file(WRITE ${root}/${header}
      "#error \"<${header}> is TagLib, Lua or libmpv: plug-in and installer code see only the toolbox's platform headers, OpenGL and GLU\"\n")
  endforeach()
endfunction()

# marlivo_include_layer(NAME FOLDER LAYERS...): include/NAME/FOLDER holds a link to each of
# FOLDER's subfolders LAYERS, so that include/NAME shows those layers of FOLDER and no other.
# A layer of the player or the plug-in compiles against the tree of the layers it may use.
function(marlivo_include_layer name folder)
  set(dir ${MARLIVO_INCLUDE_TREES}/${name}/${folder})
  file(REMOVE_RECURSE ${MARLIVO_INCLUDE_TREES}/${name})
  file(MAKE_DIRECTORY ${dir})
  foreach(layer ${ARGN})
    file(CREATE_LINK ${MARLIVO_ROOT}/${folder}/${layer} ${dir}/${layer} SYMBOLIC)
  endforeach()
endfunction()
