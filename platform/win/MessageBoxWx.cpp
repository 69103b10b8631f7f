// The program's message boxes: a modal wx dialog with the icon and buttons of the MB_* flags.

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/window.h>

#include "platform/core/MessageBox.h"
#include "platform/win/MessageBoxStyle.h"
#include "platform/win/Wnd.h"

long MessageBoxStyleFromType(UINT nType) {
    long style = 0;
    switch (nType & MB_TYPEMASK) {
        case MB_OKCANCEL: style = wxOK | wxCANCEL; break;
        case MB_YESNOCANCEL: style = wxYES_NO | wxCANCEL; break;
        case MB_YESNO: style = wxYES_NO; break;
        default: style = wxOK; break;
    }
    switch (nType & MB_ICONMASK) {
        case MB_ICONERROR: style |= wxICON_ERROR; break;
        case MB_ICONQUESTION: style |= wxICON_QUESTION; break;
        case MB_ICONEXCLAMATION: style |= wxICON_WARNING; break;
        case MB_ICONINFORMATION: style |= wxICON_INFORMATION; break;
        default: style |= wxICON_NONE; break;
    }
    return style;
}

int MessageBoxResultFromWx(int wxResult) {
    switch (wxResult) {
        case wxID_YES: return IDYES;
        case wxID_NO: return IDNO;
        case wxID_CANCEL: return IDCANCEL;
        default: return IDOK;
    }
}

namespace {
int ShowWxMessageBox(const MessageBoxRequest& request) {
    wxWindow* pParent = nullptr;
    if (CWnd* pOwner = CWnd::FromHandle(request.hOwner)) pParent = pOwner->GetWx();
    if (!pParent && wxTheApp) pParent = wxTheApp->GetTopWindow();
    wxMessageDialog dialog(pParent, wxString::FromUTF8(request.strText.ToUtf8()),
                           wxString::FromUTF8(request.strCaption.ToUtf8()), MessageBoxStyleFromType(request.nType));
    return MessageBoxResultFromWx(dialog.ShowModal());
}
}  // namespace

void InstallWxMessageBoxHandler() { SetMessageBoxHandler(&ShowWxMessageBox); }
