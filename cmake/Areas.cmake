# vrn_areas(AREAS area... [SCRIPTS name...]): includes <area>.cmake of the current folder
# for each area, in the order given. The list is the folder's registration and must match
# the folder: a listed file that is missing, or a .cmake file that is neither listed nor
# named under SCRIPTS (files run with cmake -P), fails the configure step, so a renamed
# or added file never silently drops or hides its tests.
macro(vrn_areas)
  cmake_parse_arguments(VRN_AREAS "" "" "AREAS;SCRIPTS" ${ARGN})
  file(GLOB vrn_areas_present CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  foreach(vrn_areas_file IN LISTS vrn_areas_present)
    string(REGEX REPLACE "\\.cmake$" "" vrn_areas_name "${vrn_areas_file}")
    if(NOT vrn_areas_name IN_LIST VRN_AREAS_AREAS AND NOT vrn_areas_name IN_LIST VRN_AREAS_SCRIPTS)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${vrn_areas_file} is not registered: "
                          "add \"${vrn_areas_name}\" to the vrn_areas list of ${CMAKE_CURRENT_LIST_FILE}")
    endif()
  endforeach()
  foreach(vrn_areas_name IN LISTS VRN_AREAS_AREAS)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${vrn_areas_name}.cmake)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${vrn_areas_name}.cmake is missing: "
                          "it is listed in ${CMAKE_CURRENT_LIST_FILE}")
    endif()
    include(${CMAKE_CURRENT_SOURCE_DIR}/${vrn_areas_name}.cmake)
  endforeach()
endmacro()

# vrn_unbuilt(file...): test sources of the current folder that this configuration leaves
# out on purpose (e.g. the setup's tests without makensis); vrn_require_registered accepts
# them.
function(vrn_unbuilt)
  foreach(file IN LISTS ARGN)
    get_filename_component(abs "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set_property(DIRECTORY APPEND PROPERTY VRN_UNBUILT "${abs}")
  endforeach()
endfunction()

# vrn_require_registered(): called at the end of a test folder's CMakeLists.txt. Every
# .cpp and .rc file of the folder must be a source of a target made in the folder or be
# named with vrn_unbuilt; otherwise the configure step fails naming it, so a new test file
# never sits unbuilt and unrun. (A script a test runs is named in its add_test line.)
function(vrn_require_registered)
  get_property(used DIRECTORY PROPERTY VRN_UNBUILT)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    if(NOT sources)
      continue()
    endif()
    foreach(source IN LISTS sources)
      if(NOT source MATCHES "^\\$<")
        get_filename_component(abs "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        list(APPEND used "${abs}")
      endif()
    endforeach()
  endforeach()
  file(GLOB present CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.rc)
  foreach(file IN LISTS present)
    if(NOT file IN_LIST used)
      file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${file})
      message(FATAL_ERROR "${name} is not registered: add it to a program's SOURCES in one of the "
                          "area files of ${CMAKE_CURRENT_SOURCE_DIR} (or, when this configuration "
                          "leaves it out on purpose, name it with vrn_unbuilt)")
    endif()
  endforeach()
endfunction()
