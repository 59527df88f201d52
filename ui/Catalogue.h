// The bilingual text catalogue and the language rules, as plain functions: the texts of
// a run (CLanguageTexts, ui/Texts.h) only add the language and level of the moment.
#pragma once
#include <string>

#include "framework/Win.h"
#include "ui/RunValues.h"
#include "ui/TextId.h"

// Japanese when `lang` is "JAPANESE" in any letter case; English for everything else.
bool IsJapaneseLang(const char* lang);
// Language of a start without one: "JAPANESE" when the user default locale `lcid` is a
// Japanese one (primary language 0x11 in its low byte), else "ENGLISH".
const char* LangOfLocale(unsigned long lcid);

// The catalogue text of `id`, or null when `id` lies outside the catalogue.
const wchar_t* FindCatalogueText(TextId id, bool japanese);
// The texts that carry an error code ("%d").
bool CatalogueTextHasCode(TextId id);
// The text of `id` with its error code filled in; "Unknown ID" outside the catalogue.
std::wstring FormatCatalogueText(TextId id, bool japanese, int errorCode);

// Title of a page of the main frame at `level` (kPageTitles); empty for a number that has no page.
std::wstring FormatDlgTitle(DlgId dlgId, bool japanese, int level);

// Face of the language font.
const wchar_t* LanguageFontFace(bool japanese);
// Description of the language font of height `height` (negative: character height in pixels).
LOGFONTW MakeLanguageFont(int height, bool japanese);
// Gives `font` to every descendant of `parent` at every depth, framework object or not,
// without redrawing them (the caller shows or redraws the window).
void SetFontOnDescendants(HWND parent, HFONT font);
// Whether two font descriptions make the same font (every field, the face up to its end).
bool SameDlgFont(const LOGFONTW& a, const LOGFONTW& b);

// The program declares itself DPI-aware, so it scales its own pixel sizes: `pixels` at
// 96 dpi becomes pixels * dpi / 96 (rounded), and stays unchanged at 96 dpi.
const int kDefaultDpi = 96;
int ScaleForDpi(int pixels, int dpi);
// Dots per inch of the display that `hwnd` (or the screen, for null) is on.
int WindowDpi(HWND hwnd);
