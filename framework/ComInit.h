// COM on the calling thread (the shell's folder browser needs it): initialised by Init and
// uninitialised by Uninit, or by the destructor, only when that initialisation succeeded,
// so that a failed one is never answered by a CoUninitialize the thread did not ask for.
#pragma once
#include "framework/Win.h"

#include <objbase.h>

namespace fw {

class ComInit {
public:
    ComInit() = default;
    ~ComInit() { Uninit(); }
    ComInit(const ComInit&) = delete;
    ComInit& operator=(const ComInit&) = delete;

    // Initialises COM in a single-threaded apartment; the system's result. S_FALSE (already
    // initialised on this thread) succeeded as well and is balanced by Uninit too.
    HRESULT Init() {
        Uninit();
        const HRESULT hr = ::CoInitialize(nullptr);
        m_initialised = SUCCEEDED(hr);
        return hr;
    }
    bool Initialised() const { return m_initialised; }
    // Uninitialises what Init initialised; nothing otherwise. Call it on the thread of Init.
    void Uninit() {
        if (!m_initialised) return;
        m_initialised = false;
        ::CoUninitialize();
    }

private:
    bool m_initialised = false;
};

}  // namespace fw
