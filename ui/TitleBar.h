// The custom title bar of mode 2: a teal gradient with the page title in white bold
// letters, laid over the main frame's caption.
#pragma once
#include <string>

#include "ui/BaseDlg.h"

// Size of the bar's window for a frame `frameWidth` pixels wide and a bitmap of
// `bitmapWidth` x `bitmapHeight`: never wider than the bitmap.
SIZE TitleBarSize(int frameWidth, int bitmapWidth, int bitmapHeight);
// The title font: the bar's dialog font made 12 pixels high, bold and anti-aliased,
// in the language's face and character set.
LOGFONTW MakeTitleFont(const LOGFONTW& dialogFont, const std::wstring& face, BYTE charSet);

class CFTitleBarDlg : public CBaseDlg {
public:
    explicit CFTitleBarDlg(fw::Wnd* pOwner);
    ~CFTitleBarDlg() override;

    // The frame's window rectangle in screen coordinates; given before creation.
    void SetBarRect(int left, int top, int right, int bottom);
    // The caller invalidates the bar afterwards.
    void SetTitleText(const std::wstring& title);
    const std::wstring& TitleText() const { return m_strTitle; }

    RECT m_rcBar = {};
    std::wstring m_strTitle;
    HBITMAP m_hBitmap = nullptr;
    HBITMAP m_hOldBitmap = nullptr;
    HDC m_hMemDC = nullptr;

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;
    void OnDestroy() override;

    void PrepareBackground();
    void LoadTitleBitmap();
    void FreeBackground();
};
