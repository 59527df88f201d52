# The program's layers, each a static library linked only against the layers below it;
# their order is that of cmake/layers.txt (vrn_layer_folders).
#
# A program links every layer, so a call from a layer into a higher one would still link
# there. Each layer therefore has a check, <layer>_check: a DLL made of the layer's whole
# archive and only the layers below it. MinGW resolves every symbol of a DLL when it
# links it, so an upward call fails that link, in `all`.

# The check DLLs export nothing; this file is their only source of their own.
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layer_check/layer_check.cpp
     CONTENT "// The layer's whole archive is linked into this DLL; nothing of its own.\n")

# vrn_layer_check(check LAYER library [BELOW library...] [EXCLUDE_FROM_ALL]): the DLL `check`
# made of the whole archive of `LAYER` and the libraries `BELOW`.
function(vrn_layer_check check)
  cmake_parse_arguments(C "EXCLUDE_FROM_ALL" "LAYER" "BELOW" ${ARGN})
  set(exclude)
  if(C_EXCLUDE_FROM_ALL)
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  add_library(${check} MODULE ${exclude} ${CMAKE_BINARY_DIR}/layer_check/layer_check.cpp)
  set_target_properties(${check} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layer_check)
  # Relinked whenever the layer's archive changes.
  add_dependencies(${check} ${C_LAYER})
  set_property(TARGET ${check} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${C_LAYER}>)
  # The test hooks (ui/TestHooks.h) are answered at link time by every program: the
  # checks take the shipped program's answer (app/CMakeLists.txt).
  target_link_libraries(${check} PRIVATE -Wl,--exclude-all-symbols
                        -Wl,--whole-archive $<TARGET_FILE:${C_LAYER}> -Wl,--no-whole-archive
                        ${C_BELOW} vrn_hooks_shipped ${VRN_SYSTEM_LIBS})
endfunction()

# vrn_layer_folders(variable): the folders of the kind `layer` in cmake/layers.txt, lowest
# first, into `variable`; every line of the list is checked, and the list is read again
# at each configure when it changes.
function(vrn_layer_folders out)
  set(list ${CMAKE_SOURCE_DIR}/cmake/layers.txt)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  file(STRINGS ${list} lines)
  set(folders)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^([A-Za-z0-9_]+)[ \t]+([0-9]+)[ \t]+(layer|shipped|other)$")
      message(FATAL_ERROR "cmake/layers.txt: \"${line}\" is not \"<folder> <rank> layer|shipped|other\"")
    endif()
    if(CMAKE_MATCH_3 STREQUAL "layer")
      list(APPEND folders ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# vrn_layer(library [BELOW library...]): the layer of the current folder and its check;
# its sources are added with target_sources.
function(vrn_layer name)
  cmake_parse_arguments(L "" "" "BELOW" ${ARGN})
  add_library(${name} STATIC)
  target_link_libraries(${name} PUBLIC ${L_BELOW} ${VRN_SYSTEM_LIBS})
  vrn_layer_check(${name}_check LAYER ${name} BELOW ${L_BELOW})
endfunction()
