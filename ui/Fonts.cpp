// The language font of the main frame, its pages, the message box and the title bar.
#include <cwchar>

#include "framework/Raii.h"
#include "ui/Catalogue.h"
#include "ui/Texts.h"

const wchar_t* LanguageFontFace(bool japanese) { return japanese ? L"ＭＳ ゴシック" : L"Arial"; }

LOGFONTW MakeLanguageFont(int height, bool japanese) {
    LOGFONTW lf = {};  // width, escapement, orientation, precisions, quality, pitch: 0
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::wcsncpy(lf.lfFaceName, LanguageFontFace(japanese), LF_FACESIZE - 1);
    return lf;
}

bool SameDlgFont(const LOGFONTW& a, const LOGFONTW& b) {
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
           a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
           std::wcsncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

int ScaleForDpi(int pixels, int dpi) { return dpi == kDefaultDpi ? pixels : ::MulDiv(pixels, dpi, kDefaultDpi); }

int WindowDpi(HWND hwnd) {
    fw::WindowDC dc(hwnd);
    int dpi = dc.Get() ? ::GetDeviceCaps(dc, LOGPIXELSY) : 0;
    return dpi > 0 ? dpi : kDefaultDpi;
}

std::wstring CLanguageTexts::GetFontFaceName() { return LanguageFontFace(Japanese()); }

BYTE CLanguageTexts::GetFontCharSet() { return DEFAULT_CHARSET; }

namespace {
BOOL CALLBACK SetFontOnDescendant(HWND hwnd, LPARAM font) {
    ::SendMessageW(hwnd, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
    return TRUE;
}
}  // namespace

void SetFontOnDescendants(HWND parent, HFONT font) {
    // EnumChildWindows walks every descendant at every depth.
    ::EnumChildWindows(parent, &SetFontOnDescendant, reinterpret_cast<LPARAM>(font));
}

namespace {
// The font SetDlgFont makes for `pWnd` in the language of `japanese`: nHeight is the height
// at 96 dpi, and the window's display may be scaled.
LOGFONTW DlgFontFor(bool japanese, BYTE charSet, fw::Wnd* pWnd, int nHeight) {
    LOGFONTW lf = MakeLanguageFont(ScaleForDpi(nHeight, WindowDpi(pWnd->m_hWnd)), japanese);
    lf.lfCharSet = charSet;
    return lf;
}
}  // namespace

void CLanguageTexts::SetDlgFont(fw::Wnd* pWnd, fw::Font* pFont, int nHeight) {
    if (!pWnd || !pFont) return;
    LOGFONTW lf = DlgFontFor(Japanese(), GetFontCharSet(), pWnd, nHeight);
    pFont->CreateFontIndirect(lf);
    HFONT font = pFont->Get();
    pWnd->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SetFontOnDescendants(pWnd->m_hWnd, font);
}

void CLanguageTexts::ResetDlgFont(fw::Wnd* pWnd, fw::Font* pFont, int nHeight) {
    if (!pWnd || !pFont) return;
    // The same face and size as before (no change of language or display scale): every
    // window below already has this font, and walking them all again only costs time.
    LOGFONTW held = {};
    if (pFont->Get() && ::GetObjectW(pFont->Get(), sizeof held, &held) == sizeof held &&
        SameDlgFont(held, DlgFontFor(Japanese(), GetFontCharSet(), pWnd, nHeight)))
        return;
    pFont->DeleteObject();
    SetDlgFont(pWnd, pFont, nHeight);
}
