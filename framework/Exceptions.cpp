/*
 * Throws and shows the framework's exceptions. A null or foreign exception gets the general text,
 * and without an App object the box has the system's default caption.
 */
#include "framework/Exceptions.h"

#include "framework/App.h"
#include "framework/Win.h"

namespace fw {

void ThrowInvalidArgException() { throw InvalidArgException(); }

void ReportException(const std::exception* e, void* owner) {
    const wchar_t* text = L"An unexpected error occurred.";
    if (auto fe = dynamic_cast<const Exception*>(e)) text = fe->ErrorText();
    const App* app = GetApp();
    ::MessageBoxW(static_cast<HWND>(owner), text, app ? app->ErrorBoxCaption() : nullptr, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace fw
