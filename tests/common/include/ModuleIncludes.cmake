# cmake -DCXX=<compiler> -DINCLUDE_DIRS=<dir|dir...> -DIMPLICIT_DIRS=<dir|dir...> -DKIT_DIR=<common/>
#       -DMODULE_DIR=<module's sources> -DWORK_DIR=<scratch folder> -P ModuleIncludes.cmake
#
# What a module can include, with the include path it is built with: every public kit header
# compiles, no private kit header is found (by its path inside the kit or from the source tree's
# root), and no source of the module names a host-only or test-only kit header or reaches into
# the kit's folder by a path of its own.
cmake_policy(VERSION 3.25)
foreach(variable CXX INCLUDE_DIRS KIT_DIR MODULE_DIR WORK_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "ModuleIncludes.cmake needs -D${variable}=...")
  endif()
endforeach()

# The compiler finds its own folders by itself; naming them again with -I would reorder them.
string(REPLACE "|" ";" include_dirs "${INCLUDE_DIRS}")
string(REPLACE "|" ";" implicit_dirs "${IMPLICIT_DIRS}")
set(flags -std=c++20 -fsyntax-only)
foreach(dir IN LISTS include_dirs)
  if(NOT dir IN_LIST implicit_dirs)
    list(APPEND flags "-I${dir}")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# compile(<source text> <result variable> <output variable>)
function(compile text result output)
  set(probe "${WORK_DIR}/probe.cpp")
  file(WRITE "${probe}" "${text}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C "${CXX}" ${flags} "${probe}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} "${status}" PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

set(failures "")

file(GLOB public_headers RELATIVE "${KIT_DIR}/include" "${KIT_DIR}/include/saverkit/*.h")
if(NOT public_headers)
  message(FATAL_ERROR "no public kit header in ${KIT_DIR}/include/saverkit")
endif()
set(text "")
foreach(header IN LISTS public_headers)
  string(APPEND text "#include <${header}>\n")
endforeach()
compile("${text}" status out)
if(NOT status EQUAL 0)
  string(APPEND failures "the public kit headers do not compile with the module's include path:\n${out}\n")
endif()

file(GLOB_RECURSE private_headers RELATIVE "${KIT_DIR}" "${KIT_DIR}/*.h")
list(FILTER private_headers EXCLUDE REGEX "^include/")
if(NOT private_headers)
  message(FATAL_ERROR "no private kit header under ${KIT_DIR}")
endif()
get_filename_component(kit_name "${KIT_DIR}" NAME)
foreach(header IN LISTS private_headers)
  foreach(path "${header}" "${kit_name}/${header}")
    # Found, it counts however it fails to compile after.
    compile("#include \"${path}\"\n" status out)
    if(status EQUAL 0 OR NOT out MATCHES "probe\\.cpp:1:[0-9]+: fatal error: ${path}: No such file or directory")
      string(APPEND failures "a module can include the private kit header \"${path}\"\n")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE sources "${MODULE_DIR}/*.cpp" "${MODULE_DIR}/*.h")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "[<\"]saverkit/(host|testing)/" OR line MATCHES "[<\"/]${kit_name}/")
      string(APPEND failures "${source}: ${line}\n")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
list(LENGTH public_headers public_count)
list(LENGTH private_headers private_count)
list(LENGTH sources source_count)
message(STATUS "${public_count} public kit headers compile, ${private_count} private ones are out of reach, "
               "${source_count} module files include no host or test header")
