// The framework's exceptions. Handlers may throw them; the window-procedure dispatch
// catches every exception and reports it in the standard error box, so none ever
// crosses a Win32 callback.
#pragma once
#include <exception>

namespace fw {

class Exception : public std::exception {
public:
    // Text of the standard error box.
    virtual const wchar_t* ErrorText() const noexcept { return L"An unexpected error occurred."; }
    const char* what() const noexcept override { return "fw::Exception"; }
};

// Raised on bad data by operations whose arguments must be valid.
class InvalidArgException : public Exception {
public:
    const wchar_t* ErrorText() const noexcept override { return L"Encountered an improper argument."; }
    const char* what() const noexcept override { return "invalid argument"; }
};

[[noreturn]] void ThrowInvalidArgException();

// Shows the standard error box for an exception caught at a dispatch, owned by `owner`,
// with the application object's caption (App::ErrorBoxCaption).
void ReportException(const std::exception* e, void* owner);

}  // namespace fw
