# Client code for Wayland protocols, generated at build time by wayland-scanner from the XML
# files that Debian's wayland-protocols and plasma-wayland-protocols install.
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET GLOBAL wayland-client)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
find_package(PlasmaWaylandProtocols REQUIRED)
if(NOT WAYLAND_SCANNER OR NOT WAYLAND_PROTOCOLS_DIR)
  message(FATAL_ERROR "wayland-scanner and wayland-protocols are needed (scripts/install-deps.sh)")
endif()

# saver_wayland_protocols(TARGET xml...): a static library of the protocols' client code, whose
# headers (<name>-client-protocol.h) its users include.
function(saver_wayland_protocols target)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  file(MAKE_DIRECTORY "${dir}")
  set(sources)
  foreach(xml IN LISTS ARGN)
    get_filename_component(name "${xml}" NAME_WE)
    add_custom_command(
      OUTPUT "${dir}/${name}-client-protocol.h" "${dir}/${name}-protocol.c"
      COMMAND "${WAYLAND_SCANNER}" client-header "${xml}" "${dir}/${name}-client-protocol.h"
      COMMAND "${WAYLAND_SCANNER}" private-code "${xml}" "${dir}/${name}-protocol.c"
      DEPENDS "${xml}"
      VERBATIM)
    list(APPEND sources "${dir}/${name}-client-protocol.h" "${dir}/${name}-protocol.c")
  endforeach()
  add_library(${target} STATIC ${sources})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${target} SYSTEM PUBLIC "${dir}")
  target_link_libraries(${target} PUBLIC PkgConfig::WAYLAND_CLIENT)
endfunction()
