// Temporary creation page: shows its template.
#include "creation/CreatorDlg.h"

#include "res/resource.h"

CVRNCreatorDlg::CVRNCreatorDlg(fw::Wnd* pParent) : CFilteredDlg(IDD_CREATOR_PAGE, pParent) {}
CVRNCreatorDlg::~CVRNCreatorDlg() = default;

void CVRNCreatorDlg::InitialDspSetup() {}

void CVRNCreatorDlg::OnClose() {
    DestroyWindow();
    Default();
}
