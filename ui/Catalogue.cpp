// The catalogue: every text the program's windows show, in English and Japanese.
// The texts are UTF-16 literals (the source is UTF-8), so the window system receives
// exactly these characters whatever the system's ANSI code page is.
#include "ui/Catalogue.h"

#include <cstring>
#include <cwchar>

#include "ui/RunValues.h"
#include "ui/Texts.h"

namespace {

// One text in both languages. The pointers refer to string literals, which live as long as the
// program, so a caller of FindCatalogueText may keep the result and must not free it.
struct Entry {
    TextId id;
    const wchar_t* english;
    const wchar_t* japanese;
};

// Details that matter: 1101-1104 end with one blank; "ID" and "OK" are ASCII in both
// languages; the Japanese captions use full-width brackets; "エラーコード: " has an
// ASCII colon; the titles' colons are full-width in Japanese.
const Entry kCatalogue[] = {
    {MSG_CREATE_SUCCESS, L"Correction values were created successfully.",
     L"補正値の作成に成功しました"},
    {MSG_INPUT_SERIAL_NO, L"Input the Serial Number with 8 digits.",
     L"8桁のシリアルナンバーを入力してください"},
    {MSG_UNSUPPORTED_SETTINGS, L"Could not create a correction value with the selected scanner or chart width.",
     L"指定したスキャナー、パターン幅での補正値作成作業はできません"},
    {MSG_INPUT_DEST_FOLDER, L"Input the Destination Folder.",
     L"保存先フォルダを指定してください"},
    {MSG_SERIAL_NO_MISMATCH, L"Serial number of the test chart is incorrect.\nConfirm the serial number on the test chart.",
     L"異なるシリアルナンバーのテストチャートです\nテストチャートのシリアルナンバーを確認してください"},
    {MSG_ID_FAILED, L"Failed to recognize ID.\nErrorcode: %d",
     L"個体IDの読み込みに失敗しました\nエラーコード: %d"},
    {MSG_LINEARSCALE_FAILED, L"Failed to scan linearscale.\nErrorcode: %d",
     L"リニアスケールの読み込みに失敗しました\nエラーコード: %d"},
    {MSG_CREATION_FAILED, L"Failed to create the correction value.\nErrorcode: %d",
     L"補正値データの作成に失敗しました\nエラーコード: %d"},
    {MSG_CONFIRM_OVERWRITE, L"Data already exists.\nWould you like to overwrite?",
     L"すでにデータが存在しています\n上書きしますか？"},
    {MSG_COMMUNICATION_ERROR, L"Communication error has occurred.\nErrorcode: %d",
     L"通信エラーが発生しました\nエラーコード: %d"},
    {MSG_ALREADY_RUNNING, L"Correction value creation software is already running.\nConfirm the serial number of the software.\nReboot the software if the serial number is different.",
     L"補正値作成ソフトは既に起動しています\n補正値作成ソフトのシリアルナンバーを確認してください\nシリアルナンバーが異なる場合は補正値作成ソフトを再起動してください"},
    {MSG_UNSUPPORTED_MACHINE, L"This machine type name is not supported.",
     L"対応していない機種名です"},
    {MSG_PRINT_MODE_MISMATCH, L"Print Mode of the test chart is incorrect.\nConfirm the Print Mode on the test chart.",
     L"異なる印字モードのテストチャートです\nテストチャートの印字モードを確認してください"},
    {MSG_UNSUPPORTED_SETTINGS_PRT, L"Could not create a correction value with the selected scanner or chart width or Print Mode.",
     L"指定したスキャナー、パターン幅、印字モードでの補正値作成作業はできません"},
    {MSG_CONFIRM_STOP_RUN, L"The scan is running.\nWould you like to stop it and quit?",
     L"スキャン中です\nスキャンを中止して終了しますか？"},
    {MSG_INVALID_MACHINE_TYPE, L"This machine type name cannot be used for a file name.\nConfirm the machine type name.",
     L"ファイル名に使用できない機種名です\n機種名を確認してください"},
    {MSG_PROGRAM_FOLDER_OPEN, L"The program folder can be changed by other users.\nThe software cannot start.\nAsk the administrator to protect the program folder.",
     L"プログラムフォルダーがほかのユーザーから変更できる状態です\nソフトを起動できません\n管理者にプログラムフォルダーの保護を依頼してください"},
    {MSG_UNEXPECTED_ERROR, L"Unexpected error occurred.",
     L"予期せぬエラーが発生しました"},
    {LBL_SERIAL_NUMBER, L"Serial Number",
     L"シリアルナンバー"},
    {LBL_SCANNER, L"Scanner",
     L"スキャナー"},
    {LBL_CHART_WIDTH, L"Chart Width",
     L"チャート幅"},
    {LBL_LANGUAGE, L"Language",
     L"使用言語"},
    {LBL_NEXT, L"Next",
     L"次へ"},
    {LBL_QUIT, L"Quit",
     L"終了"},
    {LBL_DEST_FOLDER, L"Destination Folder",
     L"保存先フォルダ"},
    {LBL_BROWSE, L"Browse",
     L"参照"},
    {LBL_CREATE, L"Create",
     L"補正値作成"},
    {LBL_TITLE_SETTINGS, L"Correction Value Creation: Settings",
     L"補正値作成：設定"},
    {LBL_TITLE_CREATION, L"Correction Value Creation: Creation",
     L"補正値作成：作成"},
    {LBL_STATUS, L"Status",
     L"ステータス"},
    {LBL_TITLE_MACHINE_TYPE, L"Input Machine Type Name",
     L"機種名入力"},
    {LBL_MACHINE_TYPE_NAME, L"Machine Type Name",
     L"機種名"},
    {LBL_PRINT_MODE, L"Print Mode",
     L"印字モード"},
    {STS_STANDBY, L"Stand-by",
     L"スタンバイ"},
    {STS_SCANNING_PATTERN, L"Scanning pattern. . . ",
     L"テストパターン読み込み中... "},
    {STS_CREATING_CORRECTION, L"Creating correction value. . . ",
     L"補正値データ作成中... "},
    {STS_CREATING_LINEARSCALE, L"Creating linearscale data. . . ",
     L"リニアスケールデータ作成中... "},
    {STS_RECOGNIZING_ID, L"Recognizing ID. . . ",
     L"個体ID識別中... "},
    {STS_SIMULATOR_MARK, L"[SIMULATOR]",
     L"［シミュレーター］"},
    {STS_NO_LIBRARY_MARK, L"[NO SCANNER LIBRARY]",
     L"［スキャナーライブラリなし］"},
    {BOX_CAPTION_ATTENTION, L"<Attention>",
     L"＜お知らせ＞"},
    {BOX_CAPTION_ERROR, L"<Error>",
     L"＜エラー＞"},
    {BOX_OK, L"OK",
     L"OK"},
    {BOX_CANCEL, L"Cancel",
     L"キャンセル"},
    {BOX_YES, L"Yes",
     L"はい"},
    {BOX_NO, L"No",
     L"いいえ"},
};

// Shown in place of a text whose id has no row, the same in both languages, so a missing row is
// visible on screen instead of leaving a blank.
const wchar_t kUnknownId[] = L"Unknown ID";

}  // namespace

// The null test comes first because _stricmp must not be given null. The whole string has to
// match: "japanese" is Japanese, while "JAPANESE " with a trailing blank is English.
bool IsJapaneseLang(const char* lang) { return lang && ::_stricmp(lang, "JAPANESE") == 0; }

// The low byte leaves out the sublanguage bits: 0x0411 & 0xFF is 0x11, which gives "JAPANESE",
// while 0x0409 gives 0x09 and so "ENGLISH". The Japanese result is spelled so that IsJapaneseLang
// accepts it.
const char* LangOfLocale(unsigned long lcid) { return (lcid & 0xFF) == LANG_JAPANESE ? "JAPANESE" : "ENGLISH"; }

// Searches the rows from the top and takes the first match, so the order of the rows does not
// matter, but a second row with the same id would never be shown.
const wchar_t* FindCatalogueText(TextId id, bool japanese) {
    for (const Entry& e : kCatalogue) {
        if (e.id == id) return japanese ? e.japanese : e.english;
    }
    return nullptr;
}

// These ids must stay in step with the rows that contain "%d", in both languages. A new text with
// "%d" that is not added here would be shown with the two characters still in it.
bool CatalogueTextHasCode(TextId id) {
    return id == MSG_ID_FAILED || id == MSG_LINEARSCALE_FAILED || id == MSG_CREATION_FAILED ||
           id == MSG_COMMUNICATION_ERROR;
}

// Puts the number in by plain text replacement, not through a printf-style call, so no catalogue
// text is ever used as a format string. MSG_ID_FAILED in English with -5 ends in "Errorcode: -5".
// For a text without a code, errorCode is ignored.
std::wstring FormatCatalogueText(TextId id, bool japanese, int errorCode) {
    const wchar_t* text = FindCatalogueText(id, japanese);
    if (!text) return kUnknownId;
    // Works on a copy, since the catalogue's literals are constant.
    std::wstring result = text;
    if (CatalogueTextHasCode(id)) {
        size_t at = result.find(L"%d");
        // The 2 is the length of "%d", and only the first one is replaced. The npos test is needed
        // because replace throws when its position lies beyond the end of the string.
        if (at != std::wstring::npos) result.replace(at, 2, std::to_wstring(errorCode));
    }
    return result;
}

namespace {

// Each page's title: its catalogue text and its screen number.
struct PageTitle {
    // The key FormatDlgTitle searches by; a page without a row here gets an empty title.
    DlgId page;
    TextId text;
    const wchar_t* screen;
};
// A new page needs a row here and its title text in kCatalogue; without the latter its title would
// start with "Unknown ID".
const PageTitle kPageTitles[] = {
    {DLG_SETTINGS, LBL_TITLE_SETTINGS, L"5592"},
    {DLG_CREATION, LBL_TITLE_CREATION, L"5593"},
};

}  // namespace

// Joins the title text, the screen number and the level's mark. DLG_SETTINGS in English at
// LEVEL_SP gives "Correction Value Creation: Settings [ M5592 ] [SP]".
std::wstring FormatDlgTitle(DlgId dlgId, bool japanese, int level) {
    // Stays empty for a level not tested below; the title then ends with the blank that follows
    // the closing bracket.
    const wchar_t* mark = L"";
    if (level == LEVEL_SP || level == LEVEL_SP_FIXED_FOLDER) mark = L"[SP]";
    else if (level == LEVEL_SP_MARKED) mark = L"[SP] ***";

    for (const PageTitle& title : kPageTitles)
        if (title.page == dlgId)
            return FormatCatalogueText(title.text, japanese, 0) + L" [ M" + title.screen + L" ] " + mark;
    return std::wstring();
}

// Reads the language anew on each call and keeps no copy, so after a change of m_szLang the next
// text, title or font is made in the new language. Texts already on screen stay as they are until
// someone sets them again.
bool CLanguageTexts::Japanese() const { return IsJapaneseLang(m_values.m_szLang); }

std::wstring CLanguageTexts::GetMessageText(TextId id, int errorCode) {
    return FormatCatalogueText(id, Japanese(), errorCode);
}

// The level is also read at the moment of the call, so a title has to be fetched again after the
// level changes.
std::wstring CLanguageTexts::GetDlgTitle(DlgId dlgId) { return FormatDlgTitle(dlgId, Japanese(), m_values.m_nLevel); }
