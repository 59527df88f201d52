// Numbers of the catalogue texts: message kinds, labels, status texts, message box words.
// A typed enum: a plain number, or another kind of name, is no text.
#pragma once

enum TextId : unsigned int {
    // What a function that gives a mark or a status text only sometimes gives otherwise:
    // a number no text has (the catalogue shows "Unknown ID" for it). Compare with it;
    // it is not false in a condition.
    NO_TEXT = 0xFFFFFFFFu,

    MSG_CREATE_SUCCESS = 0,
    MSG_INPUT_SERIAL_NO = 1,
    MSG_UNSUPPORTED_SETTINGS = 2,
    MSG_INPUT_DEST_FOLDER = 3,
    MSG_SERIAL_NO_MISMATCH = 4,
    MSG_ID_FAILED = 5,
    MSG_LINEARSCALE_FAILED = 6,
    MSG_CREATION_FAILED = 7,
    MSG_CONFIRM_OVERWRITE = 8,
    MSG_COMMUNICATION_ERROR = 9,
    MSG_ALREADY_RUNNING = 10,
    MSG_UNSUPPORTED_MACHINE = 11,
    MSG_PRINT_MODE_MISMATCH = 12,
    MSG_UNSUPPORTED_SETTINGS_PRT = 13,
    MSG_CONFIRM_STOP_RUN = 14,
    MSG_INVALID_MACHINE_TYPE = 15,
    MSG_PROGRAM_FOLDER_OPEN = 16,
    MSG_UNEXPECTED_ERROR = 9999,

    LBL_SERIAL_NUMBER = 1000,
    LBL_SCANNER = 1001,
    LBL_CHART_WIDTH = 1002,
    LBL_LANGUAGE = 1003,
    LBL_NEXT = 1004,
    LBL_QUIT = 1005,
    LBL_DEST_FOLDER = 1006,
    LBL_BROWSE = 1007,
    LBL_CREATE = 1008,
    LBL_TITLE_SETTINGS = 1009,
    LBL_TITLE_CREATION = 1010,
    LBL_STATUS = 1011,
    LBL_TITLE_MACHINE_TYPE = 1012,
    LBL_MACHINE_TYPE_NAME = 1013,
    LBL_PRINT_MODE = 1014,

    STS_STANDBY = 1100,
    STS_SCANNING_PATTERN = 1101,
    STS_CREATING_CORRECTION = 1102,
    STS_CREATING_LINEARSCALE = 1103,
    STS_RECOGNIZING_ID = 1104,
    STS_SIMULATOR_MARK = 1105,
    STS_NO_LIBRARY_MARK = 1106,

    BOX_CAPTION_ATTENTION = 2000,
    BOX_CAPTION_ERROR = 2001,
    BOX_OK = 2002,
    BOX_CANCEL = 2003,
    BOX_YES = 2004,
    BOX_NO = 2005,
};
