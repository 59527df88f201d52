# Creation runs and the creation page through the real program with the scanner
# simulator as PVLX.dll.
vrn_e2e(NAME e2e_creation SOURCES creation_run_tests.cpp)
vrn_e2e(NAME e2e_creation_page SOURCES creation_page_tests.cpp TEST_BUILD)
vrn_e2e(NAME e2e_creation_ja SOURCES creation_locale_tests.cpp TEST_BUILD LOCALE ja_JP.UTF-8)

# A complete run with real keyboard and mouse input on the X display (xdotool): runs
# outside the emulator, with the tests' Wine prefix and the display it inherits.
add_test(NAME ${VRN_ARCH}.e2e_keyboard
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/creation_keyboard.sh ${VRN_OUT_DIR}
                 $<TARGET_FILE:demo_walkthrough> ${CMAKE_CURRENT_BINARY_DIR}/stage/keyboard
                 $<TARGET_FILE:VRNCreatorTestBuild>)
set_tests_properties(${VRN_ARCH}.e2e_keyboard PROPERTIES RESOURCE_LOCK desktop TIMEOUT 300
                     ENVIRONMENT "WINEPREFIX=${VRN_WINEPREFIX};VRN_ARCH=${VRN_ARCH}")
vrn_test_needs(e2e_keyboard stage demo_walkthrough VRNCreatorTestBuild)

# The library's contract at its limits and machine type names refused at Create.
vrn_e2e(NAME e2e_creation_limits SOURCES creation_limits_tests.cpp TEST_BUILD)
add_dependencies(e2e_creation_limits PVLXSimDecorated)
target_compile_definitions(e2e_creation_limits PRIVATE DECORATED_DLL="$<TARGET_FILE:PVLXSimDecorated>")

# What the engineer can rely on at the edges: getting out of a stalled scan, the simulator
# and a library that cannot be used marked, the destination proved at Create and let go
# when Create starts no run, the overwrite and its backup, the table recorded before its
# message, and a pause that keeps the window painted and ends on a sent or posted close.
add_library(e2e_plain_pvlx SHARED plain_pvlx.cpp)
set_target_properties(e2e_plain_pvlx PROPERTIES PREFIX "" OUTPUT_NAME plain_pvlx)
target_link_options(e2e_plain_pvlx PRIVATE -Wl,--kill-at)
vrn_e2e(NAME e2e_creation_trust SOURCES creation_trust_tests.cpp TEST_BUILD)
add_dependencies(e2e_creation_trust e2e_plain_pvlx other_bits_pvlx)
target_compile_definitions(e2e_creation_trust PRIVATE PLAIN_DLL="$<TARGET_FILE:e2e_plain_pvlx>"
                           OTHER_BITS_DLL="${VRN_OTHER_BITS_DLL}")

# Mode 2 at level 3 without drive D:, in a Wine prefix of its own so that no other test
# loses its D: meanwhile; creation_nodrive.sh takes D: away for the run and puts it back.
add_executable(e2e_creation_nodrive creation_nodrive_tests.cpp)
target_link_libraries(e2e_creation_nodrive PRIVATE e2e_support vrncore vrn_hooks_test gtest vrn_test_main)
target_include_directories(e2e_creation_nodrive PRIVATE ${CMAKE_SOURCE_DIR}/tests)
add_dependencies(e2e_creation_nodrive stage)
add_test(NAME ${VRN_ARCH}.e2e_creation_nodrive
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/creation_nodrive.sh ${VRN_WINEPREFIX}-nodrive
                 $<TARGET_FILE:e2e_creation_nodrive>
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(${VRN_ARCH}.e2e_creation_nodrive PROPERTIES RESOURCE_LOCK desktop TIMEOUT 600
                     ENVIRONMENT "VRN_ARCH=${VRN_ARCH}")

# The scanner library in a process of its own: AUTO with a library of the other bitness
# (the 64-bit build's 32-bit simulator), ALWAYS with a call that does not answer, a host
# that crashes or ends, the program closed or killed during a hosted call, NEVER, and a
# missing host.
vrn_e2e(NAME e2e_creation_host SOURCES creation_host_tests.cpp TEST_BUILD)
add_dependencies(e2e_creation_host other_bits_pvlx)
target_compile_definitions(e2e_creation_host PRIVATE OTHER_BITS_DLL="${VRN_OTHER_BITS_DLL}")
if(VRN_SIM32_DLL)
  add_dependencies(e2e_creation_host host_x86)
  target_compile_definitions(e2e_creation_host PRIVATE SIM32_DLL="${VRN_SIM32_DLL}")
endif()
