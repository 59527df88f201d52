#include "framework/Exceptions.h"

#include "framework/Win.h"

namespace fw {

const wchar_t* const kErrorBoxCaption = L"VRNCreator";

void ThrowInvalidArgException() { throw InvalidArgException(); }

void ReportException(const std::exception* e, void* owner) {
    const wchar_t* text = L"An unexpected error occurred.";
    if (auto fe = dynamic_cast<const Exception*>(e)) text = fe->ErrorText();
    ::MessageBoxW(static_cast<HWND>(owner), text, kErrorBoxCaption, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace fw
