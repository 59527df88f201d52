// The shipped program's answer to every test hook: not set.
#include "ui/TestHooks.h"

std::string TestHookValue(TestHook) { return std::string(); }

const char* TestHookName(TestHook) { return ""; }
