// What the windows need of the language of the moment: the catalogue's texts, the page
// titles, the language font, and the program's message box. The pages, the frame, the
// title bar and the message box get an ITexts when they are made.
#pragma once
#include <string>

#include "framework/Raii.h"
#include "framework/Window.h"
#include "ui/RunValues.h"
#include "ui/TextId.h"

// Styles of ShowMessage.
enum MsgStyle : int {
    MSG_STYLE_NOTICE = 0,  // information icon, "<Attention>"
    MSG_STYLE_ERROR = 1,   // exclamation icon, "<Error>"
};

class ITexts {
public:
    virtual ~ITexts() = default;
    virtual std::wstring GetMessageText(TextId id, int errorCode) = 0;
    // Title of page `dlgId` with the level's mark.
    virtual std::wstring GetDlgTitle(DlgId dlgId) = 0;
    virtual std::wstring GetFontFaceName() = 0;
    virtual BYTE GetFontCharSet() = 0;
    // Creates the language font of height `nHeight` (at 96 dpi) in `pFont` and gives it to
    // `pWnd` and every descendant; ResetDlgFont deletes the old font first.
    virtual void SetDlgFont(fw::Wnd* pWnd, fw::Font* pFont, int nHeight) = 0;
    virtual void ResetDlgFont(fw::Wnd* pWnd, fw::Font* pFont, int nHeight) = 0;
    // The program's message box with the text of `kind` and one OK button.
    virtual void ShowMessage(TextId kind, MsgStyle style, int errorCode) = 0;
};

// The catalogue in the language and level that `values` hold at the moment of each call.
class CLanguageTexts : public ITexts {
public:
    explicit CLanguageTexts(const RunValues& values) : m_values(values) {}
    std::wstring GetMessageText(TextId id, int errorCode) override;
    std::wstring GetDlgTitle(DlgId dlgId) override;
    std::wstring GetFontFaceName() override;
    BYTE GetFontCharSet() override;
    void SetDlgFont(fw::Wnd* pWnd, fw::Font* pFont, int nHeight) override;
    void ResetDlgFont(fw::Wnd* pWnd, fw::Font* pFont, int nHeight) override;
    void ShowMessage(TextId kind, MsgStyle style, int errorCode) override;

private:
    bool Japanese() const;
    const RunValues& m_values;
};
