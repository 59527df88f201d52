// Single owners of handles, mapped views, process heap and local memory blocks, security
// attributes, GDI objects and device contexts, and the scope guard of a critical section.
// Copying is deleted; moving hands the object on. A class that keeps such a resource holds
// one of these, so every way out of a function and every destructor frees it once.
#pragma once
#include "framework/Win.h"

#include <sddl.h>

#include <memory>
#include <utility>

namespace fw {

// Owns one value of type T. `Traits` says which value means "none" (None), which values
// are real objects (Valid) and how one is freed (Free).
template <typename T, typename Traits>
class Unique {
public:
    Unique() = default;
    explicit Unique(T h) : m_h(h) {}
    ~Unique() { Reset(); }
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;
    Unique(Unique&& o) noexcept : m_h(o.Release()) {}
    Unique& operator=(Unique&& o) noexcept {
        if (this != &o) Reset(o.Release());
        return *this;
    }

    bool Valid() const { return Traits::Valid(m_h); }
    explicit operator bool() const { return Valid(); }
    T Get() const { return m_h; }
    // For the system calls that take the raw value.
    operator T() const { return m_h; }
    // Gives the value up without freeing it.
    T Release() { return std::exchange(m_h, Traits::None()); }
    // Frees the current object (if any) and takes `h`.
    void Reset(T h = Traits::None()) {
        if (Valid()) Traits::Free(m_h);
        m_h = h;
    }

private:
    T m_h = Traits::None();
};

// A kernel handle (CloseHandle). Both null and INVALID_HANDLE_VALUE mean "none", since
// CreateFile fails with the one and most other calls with the other.
struct KernelHandleTraits {
    static HANDLE None() { return nullptr; }
    static bool Valid(HANDLE h) { return h && h != INVALID_HANDLE_VALUE; }
    static void Free(HANDLE h) { ::CloseHandle(h); }
};
using Handle = Unique<HANDLE, KernelHandleTraits>;

// A file handle written through (FlushFileBuffers, then CloseHandle): what was written
// reaches the disk before the handle goes.
struct FlushedFileTraits {
    static HANDLE None() { return nullptr; }
    static bool Valid(HANDLE h) { return h && h != INVALID_HANDLE_VALUE; }
    static void Free(HANDLE h) {
        ::FlushFileBuffers(h);
        ::CloseHandle(h);
    }
};
using FlushedFile = Unique<HANDLE, FlushedFileTraits>;

// A FindFirstFile search (FindClose).
struct FindHandleTraits {
    static HANDLE None() { return INVALID_HANDLE_VALUE; }
    static bool Valid(HANDLE h) { return h && h != INVALID_HANDLE_VALUE; }
    static void Free(HANDLE h) { ::FindClose(h); }
};
using FindHandle = Unique<HANDLE, FindHandleTraits>;

// A loaded DLL (FreeLibrary).
struct ModuleTraits {
    static HMODULE None() { return nullptr; }
    static bool Valid(HMODULE h) { return h != nullptr; }
    static void Free(HMODULE h) { ::FreeLibrary(h); }
};
using Module = Unique<HMODULE, ModuleTraits>;

// An event log source (RegisterEventSource / DeregisterEventSource).
struct EventSourceTraits {
    static HANDLE None() { return nullptr; }
    static bool Valid(HANDLE h) { return h != nullptr; }
    static void Free(HANDLE h) { ::DeregisterEventSource(h); }
};
using EventSource = Unique<HANDLE, EventSourceTraits>;

// A view of a file mapping (UnmapViewOfFile).
struct MappedViewTraits {
    static BYTE* None() { return nullptr; }
    static bool Valid(BYTE* p) { return p != nullptr; }
    static void Free(BYTE* p) { ::UnmapViewOfFile(p); }
};
using MappedView = Unique<BYTE*, MappedViewTraits>;

// An array of the process heap (HeapAlloc / HeapFree).
struct ProcessHeapFree {
    void operator()(void* p) const { ::HeapFree(::GetProcessHeap(), 0, p); }
};
template <typename T>
using HeapArray = std::unique_ptr<T[], ProcessHeapFree>;
// `count` Ts of the process heap (HEAP_ZERO_MEMORY in `flags` fills them with zeros);
// empty when the heap has no room or the size overflows.
template <typename T>
HeapArray<T> AllocHeapArray(size_t count, DWORD flags = 0) {
    if (count > static_cast<size_t>(-1) / sizeof(T)) return HeapArray<T>();
    return HeapArray<T>(static_cast<T*>(::HeapAlloc(::GetProcessHeap(), flags, count * sizeof(T))));
}

// A block the system allocated for its caller with LocalAlloc (LocalFree): a security
// descriptor or SID made from its text, a descriptor read from an object, a SID's text,
// CommandLineToArgvW's array. `T` is the pointer type the call fills.
template <typename T>
struct LocalMemoryTraits {
    static T None() { return nullptr; }
    static bool Valid(T p) { return p != nullptr; }
    static void Free(T p) { ::LocalFree(p); }
};
template <typename T>
using LocalMemory = Unique<T, LocalMemoryTraits<T>>;

// Security attributes (not inheritable) built from an SDDL text; the descriptor goes with
// them.
class SddlAttributes {
public:
    SddlAttributes() = default;
    SddlAttributes(const SddlAttributes&) = delete;
    SddlAttributes& operator=(const SddlAttributes&) = delete;

    // True when the text could be converted (SDDL revision 1); the attributes are then
    // ready. False with the system's error otherwise, and none built.
    bool Build(const char* sddl) {
        Reset();
        PSECURITY_DESCRIPTOR sd = nullptr;
        if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &sd, nullptr))
            return false;
        m_descriptor.Reset(sd);
        m_sa.lpSecurityDescriptor = sd;
        return true;
    }
    void Reset() {
        m_sa.lpSecurityDescriptor = nullptr;
        m_descriptor.Reset();
    }
    // Null when not built.
    SECURITY_ATTRIBUTES* Get() { return m_descriptor ? &m_sa : nullptr; }
    PSECURITY_DESCRIPTOR Descriptor() const { return m_descriptor.Get(); }

private:
    LocalMemory<PSECURITY_DESCRIPTOR> m_descriptor;
    SECURITY_ATTRIBUTES m_sa{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

// Enters a critical section for the guard's lifetime; leaves it also when an exception
// passes.
class StCriticalSection {
public:
    explicit StCriticalSection(CRITICAL_SECTION* pcs) : m_pcs(pcs) { ::EnterCriticalSection(m_pcs); }
    virtual ~StCriticalSection() { ::LeaveCriticalSection(m_pcs); }
    StCriticalSection(const StCriticalSection&) = delete;
    StCriticalSection& operator=(const StCriticalSection&) = delete;

private:
    CRITICAL_SECTION* m_pcs;
};

// A GDI object (DeleteObject): font, bitmap, brush... It must not be selected into a
// device context when it goes.
template <typename T>
struct GdiObjectTraits {
    static T None() { return nullptr; }
    static bool Valid(T h) { return h != nullptr; }
    static void Free(T h) { ::DeleteObject(h); }
};
using Bitmap = Unique<HBITMAP, GdiObjectTraits<HBITMAP>>;

// A font object owned by a window object; empty until created.
class Font : public Unique<HFONT, GdiObjectTraits<HFONT>> {
public:
    BOOL CreateFontIndirect(const LOGFONTW& lf) {
        Reset(::CreateFontIndirectW(&lf));
        return Valid();
    }
    void DeleteObject() { Reset(); }
};

// A memory device context (CreateCompatibleDC / DeleteDC) that may hold one bitmap of its
// own: the bitmap stays selected in it until the context goes; then the context's first
// bitmap is selected back and the held one deleted before the context is.
class MemoryDC {
public:
    MemoryDC() = default;
    ~MemoryDC() { Reset(); }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;

    // A new context compatible with `dc` (any earlier one goes first).
    bool Create(HDC dc) {
        Reset();
        m_dc.Reset(::CreateCompatibleDC(dc));
        return m_dc.Valid();
    }
    // Selects `bitmap` into the context, which owns it from now on.
    void Hold(HBITMAP bitmap) {
        Unselect();
        m_bitmap.Reset(bitmap);
        if (m_bitmap) m_old = ::SelectObject(m_dc, bitmap);
    }
    void Reset() {
        Unselect();
        m_dc.Reset();
    }

    explicit operator bool() const { return m_dc.Valid(); }
    HDC Get() const { return m_dc; }
    operator HDC() const { return m_dc; }

private:
    void Unselect() {
        if (m_old) ::SelectObject(m_dc, m_old);
        m_old = nullptr;
        m_bitmap.Reset();
    }
    struct DCTraits {
        static HDC None() { return nullptr; }
        static bool Valid(HDC h) { return h != nullptr; }
        static void Free(HDC h) { ::DeleteDC(h); }
    };
    Unique<HDC, DCTraits> m_dc;
    HGDIOBJ m_old = nullptr;  // the context's own bitmap while m_bitmap is selected
    Bitmap m_bitmap;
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
