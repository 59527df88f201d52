// What the keyboard and a screen reader meet in a dialog, judged from its controls in
// window order: the tab stops must follow the reading order of their places (top to
// bottom, left to right), and each field (edit or list) must come right after the label
// that names it, shown exactly when the field is shown. Used on the templates in the
// program's resources and on the live windows of the pages and the message box.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace taborder {

// One control: from a template (dialog units) or from a live window (pixels).
struct Control {
    int id = 0;
    std::wstring cls;  // "Button", "Edit", "Static", "ComboBox", ...
    DWORD style = 0;
    RECT rc = {};
    std::wstring text;
    bool Visible() const { return (style & WS_VISIBLE) != 0; }
    bool TabStop() const { return (style & WS_TABSTOP) != 0; }
    bool Field() const { return cls == L"Edit" || cls == L"ComboBox" || cls == L"ListBox"; }
    // A static that shows a text: not a frame, a rectangle, an icon or a picture.
    bool Label() const {
        if (cls != L"Static" || text.empty()) return false;
        DWORD type = style & SS_TYPEMASK;
        return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE ||
               type == SS_LEFTNOWORDWRAP;
    }
};

// Whether `a` is read before `b`: on an earlier line, or on the same line (their heights
// overlap) further left.
inline bool ReadsBefore(const Control& a, const Control& b) {
    if (a.rc.bottom <= b.rc.top) return true;
    if (b.rc.bottom <= a.rc.top) return false;
    return a.rc.left < b.rc.left;
}

inline std::wstring Name(const Control& c) { return c.cls + L" " + std::to_wstring(c.id); }

// The faults of `controls` (in window order), one line each; none when the dialog reads
// right. `onlyVisible`: judge the tab order of the shown controls only (a live window,
// where Tab skips hidden ones and a hidden row may have been moved); a template's tab
// stops are judged all.
inline std::vector<std::wstring> Faults(const std::vector<Control>& controls, bool onlyVisible) {
    std::vector<std::wstring> faults;
    std::vector<const Control*> stops;
    for (const Control& c : controls)
        if (c.TabStop() && (!onlyVisible || c.Visible())) stops.push_back(&c);
    for (size_t i = 0; i < stops.size(); ++i)
        for (size_t j = i + 1; j < stops.size(); ++j)
            if (ReadsBefore(*stops[j], *stops[i]))
                faults.push_back(L"tab order: " + Name(*stops[j]) + L" is read before " + Name(*stops[i]) +
                                 L" but comes after it");
    for (size_t i = 0; i < controls.size(); ++i) {
        const Control& field = controls[i];
        if (!field.Field()) continue;
        if (i == 0 || !controls[i - 1].Label()) {
            faults.push_back(L"name: " + Name(field) + L" does not follow a label");
        } else if (controls[i - 1].Visible() != field.Visible()) {
            faults.push_back(L"name: " + Name(field) + (field.Visible() ? L" is shown" : L" is hidden") +
                             L" but its label " + Name(controls[i - 1]) + L" is not");
        }
    }
    return faults;
}

inline std::wstring ClassOf(HWND h) {
    wchar_t buf[64] = {};
    ::GetClassNameW(h, buf, 64);
    return buf;
}

// The children of a live dialog in window order, with their places in its client area.
inline std::vector<Control> ChildrenOf(HWND dialog) {
    std::vector<Control> out;
    for (HWND c = ::GetWindow(dialog, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        Control control;
        control.id = ::GetDlgCtrlID(c);
        control.cls = ClassOf(c);
        control.style = static_cast<DWORD>(::GetWindowLongW(c, GWL_STYLE));
        ::GetWindowRect(c, &control.rc);
        ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&control.rc), 2);
        wchar_t text[256] = {};
        ::GetWindowTextW(c, text, 256);
        control.text = text;
        out.push_back(control);
    }
    return out;
}

}  // namespace taborder
