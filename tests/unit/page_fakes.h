// A main frame stand-in for a page under test: records what the page asks of it.
#pragma once
#include <vector>

#include "ui/Page.h"

struct RecordingHost : IPageHost {
    std::vector<int> shown;  // ShowPage calls, in order
    int closes = 0;          // CloseProgram calls
    void ShowPage(int dlgId) override { shown.push_back(dlgId); }
    void CloseProgram() override { ++closes; }
};
