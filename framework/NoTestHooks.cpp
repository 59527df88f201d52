// The shipped program's answer to every test hook: not set.
#include "framework/TestHooks.h"

namespace fw {

std::string TestHookValue(TestHook) { return std::string(); }

const char* TestHookName(TestHook) { return ""; }

}  // namespace fw
