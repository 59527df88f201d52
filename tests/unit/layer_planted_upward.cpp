// An upward call planted for the test of the layer checks (tests/unit/layers.cmake): built
// as a layer on the log's level, it calls the serial number rule of ui/, which lies above.
// Its check must fail to link; it is never part of a program.
#include "ui/InputRules.h"

int PlantedUpwardCall() { return ParseSerialNo("1"); }
