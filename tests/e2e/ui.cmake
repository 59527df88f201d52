# The main frame and its title bar through the real program, in an English and a Japanese locale.
vrn_e2e(NAME e2e_ui SOURCES ui_frame_tests.cpp ALSO_LOCALE ja_JP.UTF-8)
# Tab through the controls and Enter on a focused button.
vrn_e2e(NAME e2e_keyboard_enter SOURCES keyboard_tests.cpp)
# The display scale: the same test in the usual prefix (96 dpi) and in one at 144 dpi (150 %).
vrn_e2e(NAME e2e_ui_dpi SOURCES ui_dpi_tests.cpp ENV "VRN_EXPECT_DPI=96")
vrn_test_run(NAME e2e_ui_dpi144 PROGRAM e2e_ui_dpi GUI
  ENV VRN_EXPECT_DPI=144 VRN_TEST_WINEPREFIX=${VRN_WINEPREFIX}-144 VRN_LOGPIXELS=144)
