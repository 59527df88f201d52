# The main frame and its title bar through the real program, in an English and a Japanese locale.
vrn_e2e(NAME e2e_ui SOURCES ui_frame_tests.cpp ALSO_LOCALE ja_JP.UTF-8)
# Tab through the controls in reading order, Enter on a focused button, the fields' names,
# in both languages and in mode 2.
vrn_e2e(NAME e2e_keyboard_enter SOURCES keyboard_tests.cpp ALSO_LOCALE ja_JP.UTF-8)
# The display scale: the same test in the usual prefix (96 dpi) and in one at 144 dpi (150 %).
vrn_e2e(NAME e2e_ui_dpi SOURCES ui_dpi_tests.cpp ENV "VRN_EXPECT_DPI=96")
vrn_test_run(NAME e2e_ui_dpi144 PROGRAM e2e_ui_dpi GUI
  ENV VRN_EXPECT_DPI=144 VRN_TEST_WINEPREFIX=${VRN_WINEPREFIX}-144 VRN_LOGPIXELS=144)
# What the program paints itself (the mode-2 title bar, the message box, the status line)
# read from the screen: in the usual prefix (high contrast off) and in one of its own with
# a black high-contrast scheme, where the test build is also told that the setting is on.
vrn_e2e(NAME e2e_ui_contrast SOURCES ui_contrast_tests.cpp TEST_BUILD)
vrn_test_run(NAME e2e_ui_contrast_hc PROGRAM e2e_ui_contrast GUI
  ENV VRN_E2E_TEST_BUILD=1 VRN_HIGH_CONTRAST=1 VRN_TEST_WINEPREFIX=${VRN_WINEPREFIX}-hc)
