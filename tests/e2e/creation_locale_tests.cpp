// The creation page in Japanese, under a Japanese locale (ANSI code page 932): its labels
// with the simulator's mark, the status line of a run, the overwrite and stop questions
// and the success message; the mark of a missing library and its error message.
#include <gtest/gtest.h>

#include <string>

#include "creation_support.h"

using namespace e2e;

TEST(CreationPageJapanese, ARunSpeaksJapaneseFromSetUpToSuccess) {
    CreationSession r("page-ja", "", "", 0, "0.5");
    ::CreateDirectoryW(r.s.Path(L"out").c_str(), nullptr);
    WriteFile(r.TablePath(), "older table");
    ASSERT_TRUE(r.ToCreationPage(L"/SN=12345678 /LANG=JAPANESE /M=0 /LV=0 /TYPE=VRN-DEMO /PRT=0"));
    EXPECT_EQ(ui::Text(r[IDC_CRE_LBL_SERIALNO]), L"シリアルナンバー");
    EXPECT_EQ(ui::Text(r[IDC_CRE_LBL_FOLDER]), L"保存先フォルダ");
    EXPECT_EQ(ui::Text(r[IDC_CRE_LBL_STATUS]), L"ステータス  ［シミュレーター］");
    EXPECT_EQ(ui::Text(r[IDC_CRE_LBL_PRTMODE]), L"印字モード");
    EXPECT_EQ(ui::Text(r[IDC_CRE_BROWSE]), L"参照");
    EXPECT_EQ(ui::Text(r[IDC_CRE_CREATE]), L"補正値作成");
    EXPECT_EQ(ui::Text(r[IDC_CRE_QUIT]), L"終了");
    EXPECT_EQ(ui::Text(r[IDC_CRE_STATUS]), L"スタンバイ");

    const std::vector<std::wstring> yesNo = {L"はい", L"いいえ"};
    r.Create(r.s.Path(L"out"));
    AnswerQuestion(r, L"＜お知らせ＞", L"すでにデータが存在しています\n上書きしますか？", yesNo, L"はい");

    EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(r[IDC_CRE_STATUS]).find(L"個体ID識別中... ") == 7; }))
        << ui::Text(r[IDC_CRE_STATUS]);
    // Quit during the run asks first; No lets it go on.
    ui::Click(r[IDC_CRE_QUIT]);
    AnswerQuestion(r, L"＜お知らせ＞", L"スキャン中です\nスキャンを中止して終了しますか？", yesNo, L"いいえ");
    ui::Box box = WaitBox(r.Pid(), 60000);
    ASSERT_TRUE(box.hwnd);
    EXPECT_EQ(box.caption, L"＜お知らせ＞");
    EXPECT_EQ(box.text, L"補正値の作成に成功しました");
    EXPECT_TRUE(box.Press(L"OK"));
    EXPECT_TRUE(r.WaitIdle());
    EXPECT_EQ(ReadFile(r.TablePath()).size(), 16384u);
    EXPECT_EQ(r.Close(), 1u);
}

TEST(CreationPageJapanese, AMissingLibraryIsMarkedInJapaneseBeforeCreate) {
    CreationSession r("page-ja-nolib");
    ASSERT_TRUE(::DeleteFileW(r.s.Path(L"PVLX.dll").c_str()));
    ASSERT_TRUE(r.ToCreationPage(L"/SN=12345678 /LANG=JAPANESE /M=0 /LV=0 /TYPE=VRN-DEMO /PRT=0"));
    EXPECT_EQ(ui::Text(r[IDC_CRE_LBL_STATUS]), L"ステータス  ［スキャナーライブラリなし］");
    r.Create(r.s.Path(L"out"));
    ExpectEndMessage(r, L"＜エラー＞", L"個体IDの読み込みに失敗しました\nエラーコード: 9006");
    EXPECT_EQ(r.Close(), 0u);
}
