# saver_private_library(<target>): one of the host's private libraries, installed in
# <libdir>/saverhost and found by its siblings through RUNPATH "$ORIGIN". The build tree keeps
# them in one folder as well (host/, with the program, and the bundles in host/savers/ as in the
# installation), so the RUNPATH they are linked with is the installed one: no build folders in
# it, and none of the empty entry that CMake pads a RUNPATH with when it rewrites it at install
# time, which the loader would take for the current directory.
set(SAVER_LIBRARY_BUILD_DIR "${CMAKE_BINARY_DIR}/host")

function(saver_private_library target)
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${SAVER_LIBRARY_BUILD_DIR}"
    INSTALL_RPATH "$ORIGIN"
    BUILD_WITH_INSTALL_RPATH ON)
  install(TARGETS ${target} LIBRARY DESTINATION "${SAVER_PRIVATE_LIB_DIR}")
endfunction()
