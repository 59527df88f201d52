// The one application object of VRNCreator.exe.
#include "app/VRNCreatorApp.h"

// NOLINTNEXTLINE(cert-err58-cpp): global by design, fw::GetApp() finds it; its constructor only sets members, and nothing could catch a throw here.
CVRNCreatorApp theApp;
