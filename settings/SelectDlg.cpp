// Temporary settings page: shows its template.
#include "settings/SelectDlg.h"

#include "res/resource.h"

CVRNSelectDlg::CVRNSelectDlg(fw::Wnd* pParent) : CFilteredDlg(IDD_SELECT_PAGE, pParent) {}
CVRNSelectDlg::~CVRNSelectDlg() = default;

void CVRNSelectDlg::InitialDspSetup() {}

void CVRNSelectDlg::OnClose() {
    DestroyWindow();
    Default();
}
