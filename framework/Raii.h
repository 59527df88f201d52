// Small single-owner wrappers for kernel handles and GDI objects. Copying is deleted;
// moving hands the object on.
#pragma once
#include "framework/Win.h"
#include <utility>

namespace fw {

// A kernel handle closed on destruction. Both null and INVALID_HANDLE_VALUE mean "none".
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : m_h(h) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& o) noexcept : m_h(std::exchange(o.m_h, nullptr)) {}
    Handle& operator=(Handle&& o) noexcept {
        if (this != &o) { Close(); m_h = std::exchange(o.m_h, nullptr); }
        return *this;
    }
    bool Valid() const { return m_h && m_h != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_h; }
    HANDLE Release() { return std::exchange(m_h, nullptr); }
    void Close() {
        if (Valid()) ::CloseHandle(m_h);
        m_h = nullptr;
    }
private:
    HANDLE m_h = nullptr;
};

// A font object owned by a window object; empty until created.
class Font {
public:
    Font() = default;
    ~Font() { DeleteObject(); }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    BOOL CreateFontIndirect(const LOGFONTW& lf) {
        DeleteObject();
        m_h = ::CreateFontIndirectW(&lf);
        return m_h != nullptr;
    }
    void Attach(HFONT h) { DeleteObject(); m_h = h; }
    void DeleteObject() {
        if (m_h) ::DeleteObject(m_h);
        m_h = nullptr;
    }
    HFONT Get() const { return m_h; }
    operator HFONT() const { return m_h; }
private:
    HFONT m_h = nullptr;
};

// BeginPaint / EndPaint.
class PaintDC {
public:
    explicit PaintDC(HWND hwnd) : m_hwnd(hwnd) { m_dc = ::BeginPaint(hwnd, &m_ps); }
    ~PaintDC() { ::EndPaint(m_hwnd, &m_ps); }
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;
    HDC Get() const { return m_dc; }
    operator HDC() const { return m_dc; }
    const PAINTSTRUCT& Info() const { return m_ps; }
private:
    HWND m_hwnd;
    PAINTSTRUCT m_ps{};
    HDC m_dc = nullptr;
};

// GetDC / ReleaseDC.
class WindowDC {
public:
    explicit WindowDC(HWND hwnd) : m_hwnd(hwnd), m_dc(::GetDC(hwnd)) {}
    ~WindowDC() { if (m_dc) ::ReleaseDC(m_hwnd, m_dc); }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC Get() const { return m_dc; }
    operator HDC() const { return m_dc; }
private:
    HWND m_hwnd;
    HDC m_dc;
};

// A GDI object selected into a device context and put back on destruction.
class SelectObjectGuard {
public:
    SelectObjectGuard(HDC dc, HGDIOBJ obj) : m_dc(dc), m_old(obj ? ::SelectObject(dc, obj) : nullptr) {}
    ~SelectObjectGuard() { if (m_old) ::SelectObject(m_dc, m_old); }
    SelectObjectGuard(const SelectObjectGuard&) = delete;
    SelectObjectGuard& operator=(const SelectObjectGuard&) = delete;
private:
    HDC m_dc;
    HGDIOBJ m_old;
};

}  // namespace fw
