// The length of the pause between phases that a tester may set with VRN_PHASE_PAUSE_MS.
// (The pause itself, with its windows, is tested in creation_page_window_tests.cpp.)
#include <gtest/gtest.h>

#include <string>

#include "creation/PhasePause.h"

// Hands DecidePhasePause raw setting texts with a standard pause of 5000 ms and checks the length
// and the log note it gives back. Both ends of the range count as inside: 0 and 60000 are taken,
// -1 and 60001 are refused. An accepted value other than 5000 is announced, and a refused one is
// quoted while the pause stays 5000. 4294967296 is 2 to the 32nd and would turn into an accepted 0
// if the reading wrapped at 32 bits.
TEST(PhasePauseSetting, PauseSettingIsHonouredOnlyWithin0To60000Ms) {
    const std::string tag = "[CVRNCreatorDlg::Pause         ] ";
    struct Case { const char* value; DWORD ms; std::string note; } cases[] = {
        {nullptr, 5000, ""},
        {"", 5000, ""},
        {"5000", 5000, ""},  // the standard pause: nothing changes, nothing to say
        {"0", 0, tag + "Pause between phases is 0 ms ( VRN_PHASE_PAUSE_MS=0 )"},
        {"500", 500, tag + "Pause between phases is 500 ms ( VRN_PHASE_PAUSE_MS=500 )"},
        {"60000", 60000, tag + "Pause between phases is 60000 ms ( VRN_PHASE_PAUSE_MS=60000 )"},
        {"-1", 5000, tag + "@@@ ERROR : VRN_PHASE_PAUSE_MS=-1 is not 0 to 60000 ms, the pause stays 5000 ms @@@"},
        {"60001", 5000, tag + "@@@ ERROR : VRN_PHASE_PAUSE_MS=60001 is not 0 to 60000 ms, the pause stays 5000 ms @@@"},
        {"x", 5000, tag + "@@@ ERROR : VRN_PHASE_PAUSE_MS=x is not 0 to 60000 ms, the pause stays 5000 ms @@@"},
        {"4294967296", 5000,
         tag + "@@@ ERROR : VRN_PHASE_PAUSE_MS=4294967296 is not 0 to 60000 ms, the pause stays 5000 ms @@@"},
        {" 10", 5000, tag + "@@@ ERROR : VRN_PHASE_PAUSE_MS= 10 is not 0 to 60000 ms, the pause stays 5000 ms @@@"},
        {"1\n2", 5000, tag + "@@@ ERROR : VRN_PHASE_PAUSE_MS=1\\x0A2 is not 0 to 60000 ms, the pause stays 5000 ms @@@"},
    };
    for (const auto& c : cases) {
        PhasePause p = DecidePhasePause(c.value, 5000);
        // A null value cannot be streamed as a C string, so the unset case needs a text of its
        // own.
        EXPECT_EQ(p.ms, c.ms) << (c.value ? c.value : "(not set)");
        EXPECT_EQ(p.note, c.note) << (c.value ? c.value : "(not set)");
    }
}
