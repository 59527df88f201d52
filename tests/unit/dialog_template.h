// A dialog template of the test program's resources as the resource compiler laid it
// out (DIALOGEX, the only kind the program's resource files make): the dialog's style,
// place, caption and font, and each control in window order.
#pragma once
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace dlgtemplate {

struct TemplateItem {
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    WORD cls = 0;          // predefined class ordinal
    std::wstring clsName;  // the class's name, when it is given by name
    std::wstring text;
};

struct Template {
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring title;
    WORD pointSize = 0;
    BYTE charset = 0;
    std::wstring face;
    std::vector<TemplateItem> items;
};

class Reader {
public:
    explicit Reader(const BYTE* p) : m_base(p), m_p(p) {}
    template <class T>
    T Get() {
        T v;
        std::memcpy(&v, m_p, sizeof v);
        m_p += sizeof v;
        return v;
    }
    std::wstring Str() {
        std::wstring s;
        for (wchar_t c; (c = Get<wchar_t>()) != 0;) s += c;
        return s;
    }
    // A name or an ordinal; returns the ordinal, or 0 with `name` filled.
    WORD SzOrOrd(std::wstring* name = nullptr) {
        WORD first = Get<WORD>();
        if (first == 0) return 0;
        if (first == 0xFFFF) return Get<WORD>();
        m_p -= sizeof(WORD);
        std::wstring s = Str();
        if (name) *name = s;
        return 0;
    }
    void AlignDword() { m_p = m_base + ((m_p - m_base + 3) & ~static_cast<ptrdiff_t>(3)); }
    void Skip(size_t n) { m_p += n; }

private:
    const BYTE* m_base;
    const BYTE* m_p;
};

// Template `id` of this program's resources, in language `lang` (0: the one there is).
inline Template LoadTemplate(UINT id, WORD lang = 0) {
    Template t;
    HRSRC res = lang ? ::FindResourceExW(nullptr, MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(id), lang)
                     : ::FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
    if (!res) return t;
    Reader r(static_cast<const BYTE*>(::LockResource(::LoadResource(nullptr, res))));
    if (r.Get<WORD>() != 1 || r.Get<WORD>() != 0xFFFF) return t;  // DIALOGEX only
    r.Get<DWORD>();                                               // help id
    r.Get<DWORD>();                                               // extended style
    t.style = r.Get<DWORD>();
    WORD count = r.Get<WORD>();
    t.x = r.Get<short>();
    t.y = r.Get<short>();
    t.cx = r.Get<short>();
    t.cy = r.Get<short>();
    r.SzOrOrd();  // menu
    r.SzOrOrd();  // class
    t.title = r.Str();
    if (t.style & DS_SETFONT) {
        t.pointSize = r.Get<WORD>();
        r.Get<WORD>();  // weight
        r.Get<BYTE>();  // italic
        t.charset = r.Get<BYTE>();
        t.face = r.Str();
    }
    for (WORD i = 0; i < count; ++i) {
        r.AlignDword();
        TemplateItem it;
        r.Get<DWORD>();  // help id
        r.Get<DWORD>();  // extended style
        it.style = r.Get<DWORD>();
        it.x = r.Get<short>();
        it.y = r.Get<short>();
        it.cx = r.Get<short>();
        it.cy = r.Get<short>();
        it.id = r.Get<DWORD>();
        it.cls = r.SzOrOrd(&it.clsName);
        r.SzOrOrd(&it.text);
        r.Skip(r.Get<WORD>());
        t.items.push_back(it);
    }
    return t;
}

inline BOOL CALLBACK AddTemplateLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD lang, LONG_PTR out) {
    reinterpret_cast<std::vector<WORD>*>(out)->push_back(lang);
    return TRUE;
}

// The languages template `id` is in.
inline std::vector<WORD> TemplateLanguages(UINT id) {
    std::vector<WORD> langs;
    ::EnumResourceLanguagesW(nullptr, MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(id), AddTemplateLanguage,
                             reinterpret_cast<LONG_PTR>(&langs));
    return langs;
}

}  // namespace dlgtemplate
