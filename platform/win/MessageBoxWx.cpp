// The program's message boxes: a modal wx dialog with the icon and buttons of the MB_* flags.

#include <gtk/gtk.h>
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
// A Yes/No box asks for a decision: Esc and the window's close box do not answer it (the
// toolkit would take them for No and throw away what the question was about).
bool s_bDecisionOnly = false;

// Before any delete-event handler (the dialog's own and the modal run's answer the box).
gboolean RefuseDelete(GtkWidget*, GdkEvent* pEvent, gpointer) { return pEvent->type == GDK_DELETE; }
gboolean RefuseEscape(GtkWidget*, GdkEventKey* pEvent, gpointer) { return pEvent->keyval == GDK_KEY_Escape; }

gboolean OnWidgetRealized(GSignalInvocationHint*, guint, const GValue* params, gpointer) {
    GObject* object = static_cast<GObject*>(g_value_get_object(&params[0]));
    if (s_bDecisionOnly && GTK_IS_MESSAGE_DIALOG(object) && !g_object_get_data(object, "korvo-decision")) {
        g_object_set_data(object, "korvo-decision", GINT_TO_POINTER(1));
        gtk_window_set_deletable(GTK_WINDOW(object), FALSE);
        g_signal_connect(object, "event", G_CALLBACK(RefuseDelete), nullptr);
        g_signal_connect(object, "key-press-event", G_CALLBACK(RefuseEscape), nullptr);
    }
    return TRUE;  // stay installed
}

int ShowWxMessageBox(const MessageBoxRequest& request) {
    wxWindow* pParent = nullptr;
    if (CWnd* pOwner = CWnd::FromHandle(request.hOwner)) pParent = pOwner->GetWx();
    if (!pParent && wxTheApp) pParent = wxTheApp->GetTopWindow();
    wxMessageDialog dialog(pParent, wxString::FromUTF8(request.strText.ToUtf8()),
                           wxString::FromUTF8(request.strCaption.ToUtf8()), MessageBoxStyleFromType(request.nType));
    static const gulong hook =
        g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0, &OnWidgetRealized, nullptr, nullptr);
    (void)hook;
    const bool bWasDecision = s_bDecisionOnly;
    s_bDecisionOnly = (request.nType & MB_TYPEMASK) == MB_YESNO;
    const int result = dialog.ShowModal();
    s_bDecisionOnly = bWasDecision;
    return MessageBoxResultFromWx(result);
}
}  // namespace

void InstallWxMessageBoxHandler() { SetMessageBoxHandler(&ShowWxMessageBox); }
