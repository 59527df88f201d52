// The one application object of VRNCreator.exe.
#include "app/VRNCreatorApp.h"

CVRNCreatorApp theApp;
