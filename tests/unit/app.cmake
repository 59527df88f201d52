# The command line, the print mode names, the supported list, the clean-up batch file.
vrn_test(NAME app_tests SOURCES app_tests.cpp)
set_tests_properties(${VRN_ARCH}.app_tests PROPERTIES RESOURCE_LOCK dataroot)
# The program folder's access rules and the single-instance lock.
vrn_test(NAME app_trust_tests SOURCES app_trust_tests.cpp)
# The configuration file and the machine type entry. The tests write "VRNCreator.ini"
# beside the test programs, so they hold a lock that any other test of that folder
# reading or writing the file should take too.
vrn_test(NAME app_config_tests SOURCES app_config_tests.cpp RESOURCES)
set_tests_properties(${VRN_ARCH}.app_config_tests PROPERTIES RESOURCE_LOCK unit-ini)
target_compile_definitions(app_config_tests PRIVATE VRN_CONFIG_DIR="${CMAKE_SOURCE_DIR}/config")
