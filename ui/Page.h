// What a page of the main frame is given when it is made, and the common base of the
// two pages: the frame that hosts it (show a page, close the program), the run's values,
// the configuration file and the texts.
#pragma once
#include <functional>
#include <string>

#include "ui/BaseDlg.h"
#include "ui/RunValues.h"
#include "ui/Texts.h"

// What a page needs of the main frame.
class IPageHost {
public:
    virtual ~IPageHost() = default;
    // Shows page `dlgId` (ChangeChildDlg).
    virtual void ShowPage(DlgId dlgId) = 0;
    // Ends the program: WM_CLOSE to the main frame, posted.
    virtual void CloseProgram() = 0;
};

// The configuration file "VRNCreator.ini", read anew at every use.
class IConfig {
public:
    virtual ~IConfig() = default;
    // -1 when the key or the file is missing.
    virtual int GetIniInt(const char* section, const char* key) = 0;
    virtual std::string GetIniString(const char* section, const char* key) = 0;
    virtual void WriteIniString(const char* section, const char* key, const char* value) = 0;
};

struct PageContext {
    IPageHost& host;
    RunValues& values;
    IConfig& config;
    ITexts& texts;
};

// A page of the main frame: a modeless child made from its own template.
class CPageDlg : public CFilteredDlg {
public:
    CPageDlg(UINT nIDTemplate, fw::Wnd* pParent, const PageContext& context)
        : CFilteredDlg(nIDTemplate, pParent), m_context(context) {}

    // Fills and labels the page; the main frame calls it each time it shows the page.
    virtual void InitialDspSetup() = 0;
    // The system ends the session (shutdown; `logoff` for a log-off): the page ends what
    // it has under way before the process goes. True when it ended something.
    virtual bool EndSession(bool /*logoff*/) { return false; }

protected:
    struct Label {
        int id;
        TextId text;
    };
    // Gives each control of `labels` its catalogue text.
    template <size_t N>
    void SetLabels(const Label (&labels)[N]) {
        for (const Label& l : labels) SetItemText(l.id, m_context.texts.GetMessageText(l.text, 0));
    }
    // The control that gets the focus the next time the page itself is given it (the
    // frame's page switch, after the set-up), in place of the dialog manager's choice, the
    // first control that takes Tab.
    void SetStartFocus(int id) { m_startFocus = id; }
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    // Quit: logs the push with the handler's tag and closes the program, unless `mayClose`
    // (when given) says no.
    void QuitProgram(const char* tag, const std::function<bool()>& mayClose = nullptr);
    // WM_CLOSE: the page's window goes.
    void OnClose() override;

    PageContext m_context;
    IPageHost& Host() { return m_context.host; }
    RunValues& Values() { return m_context.values; }
    IConfig& Config() { return m_context.config; }
    ITexts& Texts() { return m_context.texts; }

private:
    int m_startFocus = 0;
};
