// The language font of the main frame, its pages, the message box and the title bar.
#include <cwchar>

#include "app/VRNCreatorApp.h"
#include "ui/Catalogue.h"

const wchar_t* LanguageFontFace(bool japanese) { return japanese ? L"ＭＳ ゴシック" : L"Arial"; }

LOGFONTW MakeLanguageFont(int height, bool japanese) {
    LOGFONTW lf = {};  // width, escapement, orientation, precisions, quality, pitch: 0
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::wcsncpy(lf.lfFaceName, LanguageFontFace(japanese), LF_FACESIZE - 1);
    return lf;
}

int ScaleForDpi(int pixels, int dpi) { return dpi == kDefaultDpi ? pixels : ::MulDiv(pixels, dpi, kDefaultDpi); }

int WindowDpi(HWND hwnd) {
    HDC dc = ::GetDC(hwnd);
    int dpi = dc ? ::GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (dc) ::ReleaseDC(hwnd, dc);
    return dpi > 0 ? dpi : kDefaultDpi;
}

std::wstring CVRNCreatorApp::GetFontFaceName() { return LanguageFontFace(IsJapaneseLang(m_szLang)); }

BYTE CVRNCreatorApp::GetFontCharSet() { return DEFAULT_CHARSET; }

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

void CVRNCreatorApp::SetDlgFont(fw::Wnd* pWnd, fw::Font* pFont, int nHeight) {
    if (!pWnd || !pFont) return;
    // nHeight is the height at 96 dpi; the window's display may be scaled.
    LOGFONTW lf = MakeLanguageFont(ScaleForDpi(nHeight, WindowDpi(pWnd->m_hWnd)), IsJapaneseLang(m_szLang));
    lf.lfCharSet = GetFontCharSet();
    pFont->CreateFontIndirect(lf);
    HFONT font = pFont->Get();
    pWnd->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SetFontOnDescendants(pWnd->m_hWnd, font);
}

void CVRNCreatorApp::ResetDlgFont(fw::Wnd* pWnd, fw::Font* pFont, int nHeight) {
    if (!pWnd || !pFont) return;
    pFont->DeleteObject();
    SetDlgFont(pWnd, pFont, nHeight);
}
