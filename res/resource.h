// Resource identifiers: dialog templates, their controls, the icon and the bitmap.
// Control numbers repeat between templates, so each template has its own prefix.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Templates, icon, bitmap
#define IDD_CREATOR_PAGE   102  // creation page
#define IDD_SELECT_PAGE    129  // settings page
#define IDD_MAIN_FRAME     131  // main frame
#define IDR_MAINFRAME      133  // application icon (group icon)
#define IDD_TITLE_BAR      134  // custom title bar of mode 2
#define IDB_TITLE_BAR      135  // title bar gradient
#define IDD_MESSAGE_BOX    136  // the program's message box
#define IDD_INPUT_MACHINE  137  // machine type name entry

// Settings page (129)
#define IDC_SEL_SERIALNO      1000
#define IDC_SEL_SCANNER       1005
#define IDC_SEL_WIDTH         1006
#define IDC_SEL_NEXT          1007
#define IDC_SEL_QUIT          1008
#define IDC_SEL_LBL_SERIALNO  1009
#define IDC_SEL_LBL_SCANNER   1010
#define IDC_SEL_LBL_WIDTH     1011
#define IDC_SEL_LBL_LANG      1012
#define IDC_SEL_LANG          1013
#define IDC_SEL_PRTMODE       1018
#define IDC_SEL_LBL_PRTMODE   1020

// Creation page (102)
#define IDC_CRE_SERIALNO      1000
#define IDC_CRE_FOLDER        1001
#define IDC_CRE_BROWSE        1002
#define IDC_CRE_CREATE        1003
#define IDC_CRE_STATUS        1004
#define IDC_CRE_QUIT          1005
#define IDC_CRE_LBL_SERIALNO  1009
#define IDC_CRE_LBL_FOLDER    1013
#define IDC_CRE_LBL_STATUS    1014
#define IDC_CRE_PRTMODE       1019
#define IDC_CRE_LBL_PRTMODE   1020

// Machine type name entry (137)
#define IDC_INP_NEXT          1007
#define IDC_INP_QUIT          1008
#define IDC_INP_LABEL         1015
#define IDC_INP_NAME          1016

// Message box (136): the layout puts 1016 second from the left and 1015 third.
#define IDC_BOX_FIRST         1014
#define IDC_BOX_THIRD         1015
#define IDC_BOX_SECOND        1016
// Static showing the box's text, with the id the system's message box gives its text.
#define IDC_BOX_TEXT          0xFFFF
