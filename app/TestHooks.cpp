// The test builds' hooks: environment variables.
#include "ui/TestHooks.h"

#include "framework/Win.h"

const char* TestHookName(TestHook hook) {
    switch (hook) {
    case TEST_HOOK_PHASE_PAUSE_MS: return "VRN_PHASE_PAUSE_MS";
    case TEST_HOOK_HIGH_CONTRAST: return "VRN_HIGH_CONTRAST";
    }
    return "";
}

std::string TestHookValue(TestHook hook) {
    const char* name = TestHookName(hook);
    DWORD size = ::GetEnvironmentVariableA(name, nullptr, 0);
    if (size == 0) return std::string();
    // The size counts the terminating null, the second call's result does not: "250" gives 4, then
    // 3.
    std::string value(size, '\0');
    DWORD n = ::GetEnvironmentVariableA(name, &value[0], size);
    // If the variable grew between the two calls, n is the larger size needed, and the result is
    // empty.
    value.resize(n < size ? n : 0);
    return value;
}
