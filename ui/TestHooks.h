// Values that only a test build of the program can be given. The program's code asks
// here and nowhere else; the answer is chosen when a program is linked: the shipped
// program links app/NoTestHooks.cpp, whose answer is always "not set" and which holds no
// hook's name, the test programs and the test build of the program app/TestHooks.cpp,
// which reads each hook from the environment. They are declared here, in the lowest layer
// that asks for one (the title bar), so that every layer that asks (the creation page's
// pause too) includes downward; the framework knows no hook.
#pragma once
#include <string>

enum TestHook {
    TEST_HOOK_PHASE_PAUSE_MS,   // the pause between scan phases in milliseconds
    TEST_HOOK_HIGH_CONTRAST,    // "1": the system's high-contrast setting is on (Wine never says so)
};

// The hook's value; empty when it is not set (always, in the shipped program).
std::string TestHookValue(TestHook hook);

// The hook's name for log lines; empty in the shipped program.
const char* TestHookName(TestHook hook);
