# saver_add_bundle(<Name> MODULE_NAME <m> VERSION <v> SOURCES ... [RESOURCES ...] [PRINCIPAL_CLASS c]
#                  [OUTPUT_DIR dir] [NO_INSTALL])
#
# Builds a screen-saver bundle: <dir>/<Name>.saver/ holding lib<Name>.so, manifest.ini and
# Resources/. The principal class is PRINCIPAL_CLASS, or <Name> without it; the library exports
# it through SAVER_PRINCIPAL_CLASS.
function(saver_add_bundle name)
  cmake_parse_arguments(B "NO_INSTALL" "MODULE_NAME;VERSION;OUTPUT_DIR;PRINCIPAL_CLASS" "SOURCES;RESOURCES" ${ARGN})
  if(NOT B_OUTPUT_DIR)
    set(B_OUTPUT_DIR "${SAVER_BUNDLE_BUILD_DIR}")
  endif()
  set(bundle_dir "${B_OUTPUT_DIR}/${name}.saver")

  add_library(${name} MODULE ${B_SOURCES})
  target_link_libraries(${name} PRIVATE saverkit)
  set_target_properties(${name} PROPERTIES
    PREFIX "lib"
    LIBRARY_OUTPUT_DIRECTORY "${bundle_dir}"
    CXX_VISIBILITY_PRESET hidden)
  if(B_NO_INSTALL)
    set_target_properties(${name} PROPERTIES BUILD_RPATH "$<TARGET_FILE_DIR:saverkit>")
  else()
    # <private lib dir>/savers/<Name>.saver/, in the build tree as when installed (see
    # PrivateLibrary.cmake).
    set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN/../.." BUILD_WITH_INSTALL_RPATH ON)
  endif()

  if(NOT B_PRINCIPAL_CLASS)
    set(B_PRINCIPAL_CLASS "${name}")
  endif()
  set(SAVER_MANIFEST_CLASS "${B_PRINCIPAL_CLASS}")
  set(SAVER_MANIFEST_MODULE "${B_MODULE_NAME}")
  set(SAVER_MANIFEST_VERSION "${B_VERSION}")
  set(SAVER_MANIFEST_LIBRARY "lib${name}.so")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/manifest.ini.in" "${bundle_dir}/manifest.ini" @ONLY)

  # Each resource is copied whenever it changes (generated ones are made first).
  set(copied_resources "")
  foreach(res IN LISTS B_RESOURCES)
    get_filename_component(res_name "${res}" NAME)
    set(copy "${bundle_dir}/Resources/${res_name}")
    add_custom_command(OUTPUT "${copy}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${bundle_dir}/Resources"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${res}" "${copy}"
      DEPENDS "${res}"
      VERBATIM)
    list(APPEND copied_resources "${copy}")
  endforeach()
  if(copied_resources)
    add_custom_target(${name}_resources DEPENDS ${copied_resources})
    add_dependencies(${name} ${name}_resources)
  endif()

  if(NOT B_NO_INSTALL)
    install(TARGETS ${name} LIBRARY DESTINATION "${SAVER_BUNDLE_INSTALL_DIR}/${name}.saver")
    install(FILES "${bundle_dir}/manifest.ini" DESTINATION "${SAVER_BUNDLE_INSTALL_DIR}/${name}.saver")
    if(B_RESOURCES)
      install(FILES ${B_RESOURCES} DESTINATION "${SAVER_BUNDLE_INSTALL_DIR}/${name}.saver/Resources")
    endif()
  endif()
endfunction()
