# The main frame and its title bar through the real program, in an English and a Japanese locale.
vrn_e2e(NAME e2e_ui SOURCES ui_frame_tests.cpp)
vrn_e2e(NAME e2e_ui_ja SOURCES ui_frame_tests.cpp ENV "LC_ALL=ja_JP.UTF-8;LANG=ja_JP.UTF-8")
# The display scale: the same test in the usual prefix (96 dpi) and in one at 144 dpi (150 %).
vrn_e2e(NAME e2e_ui_dpi SOURCES ui_dpi_tests.cpp ENV "VRN_EXPECT_DPI=96")
add_test(NAME ${VRN_ARCH}.e2e_ui_dpi144 COMMAND e2e_ui_dpi WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(${VRN_ARCH}.e2e_ui_dpi144 PROPERTIES RESOURCE_LOCK desktop TIMEOUT 600
  ENVIRONMENT "VRN_EXPECT_DPI=144;VRN_TEST_WINEPREFIX=${VRN_WINEPREFIX}-144;VRN_LOGPIXELS=144")
