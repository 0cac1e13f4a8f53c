# The format check: every C++ source and header of the repository is as clang-format leaves it
# (.clang-format).  Run as
#   cmake -DSOURCE_DIR=. -DCLANG_FORMAT=/usr/bin/clang-format -P CheckFormat.cmake
# and reformat with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
cmake_minimum_required(VERSION 3.25)
foreach(var SOURCE_DIR CLANG_FORMAT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckFormat.cmake needs -D${var}=...")
  endif()
endforeach()
set(sources)
foreach(folder plugin toolbox player installer tools tests bench fuzz)
  file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  list(APPEND sources ${found})
endforeach()
list(LENGTH sources count)
execute_process(COMMAND ${CLANG_FORMAT} --style=file --dry-run --Werror ${sources}
  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Not formatted as .clang-format says (reformat with "
    "git ls-files '*.cpp' '*.h' | xargs clang-format -i):\n${err}")
endif()
message(STATUS "${count} files formatted as .clang-format says")
