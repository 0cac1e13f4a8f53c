# The set-up of the dist tests (ctest fixture dist_install): installs the build tree into a prefix
# whose path holds a space, builds the Debian package, and unpacks the package into a root of its
# own, all below OUT.  The tests only read what this leaves.  One process does it because both
# `cmake --install` and cpack write the build folder's install_manifest.txt.
#   cmake -DBUILD_DIR=... -DOUT=... -DCPACK=... -P install.cmake
foreach(var BUILD_DIR OUT CPACK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "install.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
  endif()
endfunction()

run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix "${OUT}/prefix with space")
run("cpack -G DEB" ${CPACK} --config ${BUILD_DIR}/CPackConfig.cmake -G DEB -B ${OUT}/package)
file(GLOB debs ${OUT}/package/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack left ${count} packages in ${OUT}/package: ${debs}")
endif()
run("dpkg-deb -x" dpkg-deb -x ${debs} "${OUT}/deb root")
message(STATUS "installed in ${OUT}/prefix with space; ${debs} unpacked in ${OUT}/deb root")
