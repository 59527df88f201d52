# Start-up to the settings page and peak memory of a full run, beside a minimal dialog
# program and a platform floor program built with the same toolchain (not a test).
add_executable(minimal_dialog WIN32 EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/minimal_dialog.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/minimal_dialog.rc)
target_include_directories(minimal_dialog PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
# The platform floor: the same dialog, importing the program's system libraries, with the
# program's manifest, and initialising COM.
add_executable(platform_floor WIN32 EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/platform_floor.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/platform_floor.rc)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/platform_floor.rc PROPERTIES
  OBJECT_DEPENDS "${CMAKE_SOURCE_DIR}/res/VRNCreator.manifest;${CMAKE_CURRENT_SOURCE_DIR}/minimal_dialog.rc")
target_include_directories(platform_floor PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(platform_floor PRIVATE shell32 shlwapi advapi32 ole32 gdi32 user32)
add_executable(startup_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/startup_bench.cpp)
target_link_libraries(startup_bench PRIVATE uidriver psapi)
add_dependencies(startup_bench minimal_dialog platform_floor stage)
