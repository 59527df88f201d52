#include "ui/TitleBar.h"

#include <algorithm>
#include <cwchar>

#include "framework/Raii.h"
#include "res/resource.h"
#include "ui/Catalogue.h"
#include "ui/TestHooks.h"

namespace {
constexpr int kTitleIndent = 10;  // pixels (at 96 dpi) between the bar's left edge and the title
constexpr int kTitleFontHeight = -12;
constexpr COLORREF kTitleColour = RGB(255, 255, 255);
}  // namespace

// A bar wider than the frame is cut, not squeezed: a bitmap 800 wide in a frame of 500 gives 500
// at 96 dpi. A narrower bitmap leaves the bar narrower than the frame.
SIZE TitleBarSize(int frameWidth, int bitmapWidth, int bitmapHeight, int dpi) {
    return SIZE{std::min(frameWidth, ScaleForDpi(bitmapWidth, dpi)), ScaleForDpi(bitmapHeight, dpi)};
}

LOGFONTW MakeTitleFont(const LOGFONTW& dialogFont, const std::wstring& face, BYTE charSet, int dpi) {
    LOGFONTW lf = dialogFont;
    lf.lfHeight = ScaleForDpi(kTitleFontHeight, dpi);
    lf.lfWeight = FW_BOLD;
    lf.lfQuality = ANTIALIASED_QUALITY;
    lf.lfCharSet = charSet;
    // wcsncpy adds no terminator when the name fills its limit; the zeroed last element provides
    // it.
    std::wmemset(lf.lfFaceName, 0, LF_FACESIZE);
    std::wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    return lf;
}

bool HighContrastOn() {
    HIGHCONTRASTW contrast = {};
    contrast.cbSize = sizeof contrast;
    if (::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
        (contrast.dwFlags & HCF_HIGHCONTRASTON))
        return true;
    return TestHookValue(TEST_HOOK_HIGH_CONTRAST) == "1";
}

TitleBarColours TitleBarColoursFor(bool highContrast) {
    if (!highContrast) return TitleBarColours{true, 0, kTitleColour};
    return TitleBarColours{false, ::GetSysColor(COLOR_ACTIVECAPTION), ::GetSysColor(COLOR_CAPTIONTEXT)};
}

CFTitleBarDlg::CFTitleBarDlg(fw::Wnd* pOwner, ITexts& texts) : CBaseDlg(IDD_TITLE_BAR, pOwner), m_texts(texts) {}

CFTitleBarDlg::~CFTitleBarDlg() = default;

void CFTitleBarDlg::SetBarRect(int left, int top, int right, int bottom) { m_rcBar = RECT{left, top, right, bottom}; }

void CFTitleBarDlg::SetTitleText(const std::wstring& title) { m_strTitle = title; }

BOOL CFTitleBarDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();
    PrepareBackground();
    return TRUE;
}

void CFTitleBarDlg::LoadTitleBitmap() {
    m_hBitmap.Reset(static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_TITLE_BAR),
                                                      IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    BITMAP info = {};
    ::GetObjectW(m_hBitmap, sizeof info, &info);
    SIZE size = TitleBarSize(m_rcBar.right - m_rcBar.left, info.bmWidth, info.bmHeight, m_nDpi);
    ::MoveWindow(m_hWnd, m_rcBar.left, m_rcBar.top, size.cx, size.cy, TRUE);
}

// The gradient is copied once into a background of the frame's size that stays
// selected in m_hMemDC; every paint copies from it. On a scaled display it is stretched
// to the bar's scaled size with the halftone filter, so the rows stay smooth.
void CFTitleBarDlg::PrepareBackground() {
    fw::WindowDC dc(m_hWnd);
    m_hMemDC.Reset();
    // Must be set before LoadTitleBitmap, which scales the window's size by it.
    m_nDpi = WindowDpi(m_hWnd);
    LoadTitleBitmap();

    const int width = m_rcBar.right - m_rcBar.left, height = m_rcBar.bottom - m_rcBar.top;
    m_hMemDC.Create(dc);
    // Made compatible with the window's context, because a new memory context holds a monochrome
    // bitmap and would give a background without colours.
    m_hMemDC.Hold(::CreateCompatibleBitmap(dc, width, height));

    {
        fw::MemoryDC source;
        source.Create(dc);
        // Declared after source, so it is destroyed first and puts the old bitmap back while the
        // context still exists.
        fw::SelectObjectGuard previous(source, m_hBitmap);
        if (m_nDpi == kDefaultDpi) {
            ::BitBlt(m_hMemDC, 0, 0, width, height, source, 0, 0, SRCCOPY);
        } else {
            BITMAP info = {};
            ::GetObjectW(m_hBitmap, sizeof info, &info);
            ::SetStretchBltMode(m_hMemDC, HALFTONE);
            ::SetBrushOrgEx(m_hMemDC, 0, 0, nullptr);
            ::StretchBlt(m_hMemDC, 0, 0, ScaleForDpi(info.bmWidth, m_nDpi), ScaleForDpi(info.bmHeight, m_nDpi), source,
                         0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        }
    }
    m_hBitmap.Reset();  // out of the source context, so it can be deleted
}

LRESULT CFTitleBarDlg::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SYSCOLORCHANGE || (msg == WM_SETTINGCHANGE && wp == SPI_SETHIGHCONTRAST))
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return CBaseDlg::WindowProc(msg, wp, lp);
}

void CFTitleBarDlg::OnPaint() {
    fw::PaintDC dc(m_hWnd);
    // Asked at every paint, so that the bar follows the setting as the system's windows do.
    const TitleBarColours colours = TitleBarColoursFor(HighContrastOn());
    if (colours.gradient) {
        ::BitBlt(dc, 0, 0, m_rcBar.right - m_rcBar.left, m_rcBar.bottom - m_rcBar.top, m_hMemDC, 0, 0, SRCCOPY);
    } else {
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        ::SetBkColor(dc, colours.background);
        ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
    }
    ::SetBkMode(dc, TRANSPARENT);

    LOGFONTW dialogFont = {};
    HFONT current = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    ::GetObjectW(current ? static_cast<HGDIOBJ>(current) : ::GetStockObject(DEFAULT_GUI_FONT), sizeof dialogFont,
                 &dialogFont);
    fw::Font font;
    font.CreateFontIndirect(MakeTitleFont(dialogFont, m_texts.GetFontFaceName(), m_texts.GetFontCharSet(), m_nDpi));
    COLORREF oldColour = ::SetTextColor(dc, colours.text);
    {
        fw::SelectObjectGuard select(dc, font.Get());
        RECT text;
        ::GetClientRect(m_hWnd, &text);
        ::OffsetRect(&text, ScaleForDpi(kTitleIndent, m_nDpi), 0);
        ::DrawTextW(dc, m_strTitle.c_str(), static_cast<int>(m_strTitle.size()), &text, DT_SINGLELINE | DT_VCENTER);
    }
    ::SetTextColor(dc, oldColour);
}

void CFTitleBarDlg::OnDestroy() {
    Default();
    m_hBitmap.Reset();
    m_hMemDC.Reset();
}
