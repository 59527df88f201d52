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
