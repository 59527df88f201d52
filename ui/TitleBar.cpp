#include "ui/TitleBar.h"

#include <algorithm>
#include <cwchar>

#include "app/VRNCreatorApp.h"
#include "framework/Raii.h"
#include "res/resource.h"

namespace {
constexpr int kTitleIndent = 10;  // pixels between the bar's left edge and the title
constexpr COLORREF kTitleColour = RGB(255, 255, 255);
}  // namespace

SIZE TitleBarSize(int frameWidth, int bitmapWidth, int bitmapHeight) {
    return SIZE{std::min(frameWidth, bitmapWidth), bitmapHeight};
}

LOGFONTW MakeTitleFont(const LOGFONTW& dialogFont, const std::wstring& face, BYTE charSet) {
    LOGFONTW lf = dialogFont;
    lf.lfHeight = -12;
    lf.lfWeight = FW_BOLD;
    lf.lfQuality = ANTIALIASED_QUALITY;
    lf.lfCharSet = charSet;
    std::wmemset(lf.lfFaceName, 0, LF_FACESIZE);
    std::wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    return lf;
}

CFTitleBarDlg::CFTitleBarDlg(fw::Wnd* pOwner) : CBaseDlg(IDD_TITLE_BAR, pOwner) {}

CFTitleBarDlg::~CFTitleBarDlg() = default;

void CFTitleBarDlg::SetBarRect(int left, int top, int right, int bottom) { m_rcBar = RECT{left, top, right, bottom}; }

void CFTitleBarDlg::SetTitleText(const std::wstring& title) { m_strTitle = title; }

BOOL CFTitleBarDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();
    PrepareBackground();
    return TRUE;
}

void CFTitleBarDlg::LoadTitleBitmap() {
    HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_TITLE_BAR),
                                                       IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (m_hBitmap) ::DeleteObject(m_hBitmap);
    m_hBitmap = bitmap;
    BITMAP info = {};
    ::GetObjectW(m_hBitmap, sizeof info, &info);
    SIZE size = TitleBarSize(m_rcBar.right - m_rcBar.left, info.bmWidth, info.bmHeight);
    ::MoveWindow(m_hWnd, m_rcBar.left, m_rcBar.top, size.cx, size.cy, TRUE);
}

void CFTitleBarDlg::FreeBackground() {
    if (m_hMemDC) {
        HGDIOBJ background = ::SelectObject(m_hMemDC, m_hOldBitmap);
        ::DeleteObject(background);
        ::DeleteDC(m_hMemDC);
        m_hMemDC = nullptr;
        m_hOldBitmap = nullptr;
    }
}

// The gradient is copied once into a background of the frame's size that stays
// selected in m_hMemDC; every paint copies from it.
void CFTitleBarDlg::PrepareBackground() {
    fw::WindowDC dc(m_hWnd);
    FreeBackground();
    LoadTitleBitmap();

    const int width = m_rcBar.right - m_rcBar.left, height = m_rcBar.bottom - m_rcBar.top;
    m_hMemDC = ::CreateCompatibleDC(dc);
    HBITMAP background = ::CreateCompatibleBitmap(dc, width, height);
    m_hOldBitmap = static_cast<HBITMAP>(::SelectObject(m_hMemDC, background));

    HDC source = ::CreateCompatibleDC(dc);
    HGDIOBJ previous = ::SelectObject(source, m_hBitmap);
    ::BitBlt(m_hMemDC, 0, 0, width, height, source, 0, 0, SRCCOPY);
    ::SelectObject(source, previous);
    ::DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    ::DeleteDC(source);
}

void CFTitleBarDlg::OnPaint() {
    fw::PaintDC dc(m_hWnd);
    ::BitBlt(dc, 0, 0, m_rcBar.right - m_rcBar.left, m_rcBar.bottom - m_rcBar.top, m_hMemDC, 0, 0, SRCCOPY);
    ::SetBkMode(dc, TRANSPARENT);

    LOGFONTW dialogFont = {};
    HFONT current = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    ::GetObjectW(current ? static_cast<HGDIOBJ>(current) : ::GetStockObject(DEFAULT_GUI_FONT), sizeof dialogFont,
                 &dialogFont);
    CVRNCreatorApp* app = GetVRNApp();
    fw::Font font;
    font.CreateFontIndirect(MakeTitleFont(dialogFont, app->GetFontFaceName(), app->GetFontCharSet()));
    COLORREF oldColour = ::SetTextColor(dc, kTitleColour);
    {
        fw::SelectObjectGuard select(dc, font.Get());
        RECT text;
        ::GetClientRect(m_hWnd, &text);
        ::OffsetRect(&text, kTitleIndent, 0);
        ::DrawTextW(dc, m_strTitle.c_str(), static_cast<int>(m_strTitle.size()), &text, DT_SINGLELINE | DT_VCENTER);
    }
    ::SetTextColor(dc, oldColour);
}

void CFTitleBarDlg::OnDestroy() {
    Default();
    if (m_hBitmap) {
        ::DeleteObject(m_hBitmap);
        m_hBitmap = nullptr;
    }
    FreeBackground();
}
