// Stand-ins for what the frame and a page are given, in place of the main frame, the
// configuration file and the application object: RecordingHost (the frame, for a page),
// FakeConfig (the configuration in memory), RecordingTexts (the catalogue in the values'
// language, messages recorded instead of shown) and PageFakes, one of each with the run's
// values.
#pragma once
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/MainFrame.h"
#include "ui/Page.h"

struct RecordingHost : IPageHost {
    std::vector<DlgId> shown;  // ShowPage calls, in order
    int closes = 0;             // CloseProgram calls
    void ShowPage(DlgId dlgId) override { shown.push_back(dlgId); }
    void CloseProgram() override { ++closes; }
};

// The configuration file in memory, section by section. As the file: a missing key reads
// as -1 or "", a number as its leading digits; written values are kept. Names are matched
// exactly.
struct FakeConfig : IConfig {
    std::map<std::string, std::map<std::string, std::string>> sections;

    int GetIniInt(const char* section, const char* key) override {
        const std::string* value = Find(section, key);
        return value ? std::atoi(value->c_str()) : -1;
    }
    std::string GetIniString(const char* section, const char* key) override {
        const std::string* value = Find(section, key);
        return value ? *value : std::string();
    }
    void WriteIniString(const char* section, const char* key, const char* value) override {
        sections[section][key] = value;
    }

private:
    const std::string* Find(const char* section, const char* key) const {
        auto s = sections.find(section);
        if (s == sections.end()) return nullptr;
        auto k = s->second.find(key);
        return k == s->second.end() ? nullptr : &k->second;
    }
};

// The catalogue in the language and level of the values, with the program's messages
// recorded instead of shown in a box.
struct RecordingTexts : CLanguageTexts {
    using CLanguageTexts::CLanguageTexts;
    struct Message {
        TextId kind;
        MsgStyle style;
        int errorCode;
    };
    std::vector<Message> messages;
    void ShowMessage(TextId kind, MsgStyle style, int errorCode) override { messages.push_back({kind, style, errorCode}); }
};

// The lists of the sample configuration: two scanners, two chart widths, three print modes.
inline void AddSampleLists(FakeConfig& config) {
    config.sections["SCANNER"] = {{"NUM", "2"}, {"00", "VS-600"}, {"01", "VS-1200"}};
    config.sections["WIDTH"] = {{"NUM", "2"}, {"00", "520mm"}, {"01", "1040mm"}};
    config.sections["PRT_MODE"] = {{"NUM", "3"}, {"00", "T1"}, {"01", "T2"}, {"02", "T3"}};
}

// Everything a page is given, made up: the run's values (English, mode 0, level 0, no
// serial number), an empty configuration, the texts in the values' language and a host
// that records.
struct PageFakes {
    RunValues values;
    FakeConfig config;
    RecordingTexts texts{values};
    RecordingHost host;

    PageFakes() { SetRunLang(values, "ENGLISH"); }
    PageFakes(const PageFakes&) = delete;
    PageFakes& operator=(const PageFakes&) = delete;

    // What a page hosted by `pageHost` (the recording host when none) is given.
    PageContext Context() { return Context(host); }
    PageContext Context(IPageHost& pageHost) { return PageContext{pageHost, values, config, texts}; }

    // What a frame is given: these values and texts, and pages made by `make` (for the
    // program's pages MakeProgramPage) with the frame as their host.
    using PageMaker = std::unique_ptr<CPageDlg> (*)(DlgId, fw::Wnd*, const PageContext&);
    FrameContext Frame(PageMaker make) {
        return FrameContext{values, texts, [this, make](DlgId dlgId, IPageHost& frameHost, fw::Wnd* frame) {
                                return make(dlgId, frame, Context(frameHost));
                            }};
    }
};
