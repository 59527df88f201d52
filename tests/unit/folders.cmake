# The data root and its folders, the folder walk, the program's folder and the version text.
vrn_test(NAME folders_tests SOURCES folders_tests.cpp)
# It makes folders of the data roots, which e2e_protection replaces by links for a while.
set_tests_properties(${VRN_ARCH}.folders_tests PROPERTIES RESOURCE_LOCK dataroot)
