# The main frame and its title bar through the real program, in an English and a Japanese locale.
vrn_e2e(NAME e2e_ui SOURCES ui_frame_tests.cpp)
vrn_e2e(NAME e2e_ui_ja SOURCES ui_frame_tests.cpp ENV "LC_ALL=ja_JP.UTF-8;LANG=ja_JP.UTF-8")
