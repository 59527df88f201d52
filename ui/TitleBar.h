// The custom title bar of mode 2: a teal gradient with the page title in white bold
// letters, laid over the main frame's caption.
#pragma once
#include <string>

#include "framework/Raii.h"
#include "ui/BaseDlg.h"
#include "ui/Texts.h"

// Size of the bar's window for a frame `frameWidth` pixels wide and a bitmap of
// `bitmapWidth` x `bitmapHeight` drawn for 96 dpi: the bitmap's size scaled to `dpi`,
// never wider than the frame.
SIZE TitleBarSize(int frameWidth, int bitmapWidth, int bitmapHeight, int dpi = 96);
// The title font: the bar's dialog font made 12 pixels high (at 96 dpi; scaled to `dpi`),
// bold and anti-aliased, in the language's face and character set.
LOGFONTW MakeTitleFont(const LOGFONTW& dialogFont, const std::wstring& face, BYTE charSet, int dpi = 96);

// Whether the system's high-contrast setting is on (SPI_GETHIGHCONTRAST). A test build
// can also be told so (the hook TEST_HOOK_HIGH_CONTRAST): Wine never reports it on.
bool HighContrastOn();

// How the bar looks: the teal gradient with the title in white, or under high contrast
// the system's caption colours, which the user's scheme keeps apart, and no gradient.
struct TitleBarColours {
    bool gradient;
    COLORREF background;  // without the gradient
    COLORREF text;
};
TitleBarColours TitleBarColoursFor(bool highContrast);

class CFTitleBarDlg : public CBaseDlg {
public:
    // The title is drawn in the language font of `texts`.
    CFTitleBarDlg(fw::Wnd* pOwner, ITexts& texts);
    ~CFTitleBarDlg() override;

    // The frame's window rectangle in screen coordinates; given before creation.
    void SetBarRect(int left, int top, int right, int bottom);
    // The caller invalidates the bar afterwards.
    void SetTitleText(const std::wstring& title);
    const std::wstring& TitleText() const { return m_strTitle; }

    RECT m_rcBar = {};
    std::wstring m_strTitle;
    fw::Bitmap m_hBitmap;  // the gradient, held only while the background is prepared
    fw::MemoryDC m_hMemDC;  // holds the prepared background from creation to destruction
    int m_nDpi = 96;  // of the display the bar is on, taken when the background is prepared

    // A change of the system's colours or of its high-contrast setting paints the bar anew.
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;
    void OnDestroy() override;

    void PrepareBackground();
    void LoadTitleBitmap();

private:
    ITexts& m_texts;
};
