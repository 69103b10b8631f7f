#pragma once
// Small helpers the dialogs share: text conversion at the wx edge, typed control look-up,
// the type list filler, and the pickers (file, folder, font) with a hook tests script.

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/string.h>

#include <functional>

#include "platform/core/Array.h"
#include "platform/core/Font.h"
#include "platform/win/Dialog.h"

namespace dlgutil {

inline wxString Wx(const CString& s) { return wxString::FromUTF8(s.ToUtf8()); }
inline CString Ks(const wxString& s) { return CString::FromUtf8(s.utf8_string()); }

template <class T>
T* Item(const CDialog* pDlg, int nID) {
    return dynamic_cast<T*>(pDlg->GetDlgItemWx(nID));
}

/// Appends the five type names and widens the drop-down list to the widest of them.
void FillTypeCombo(wxComboBox* pCombo);
/// Fits the drop-down list of a combo box to its widest entry.
void FitDroppedWidth(wxComboBox* pCombo);
/// Selects the entry with exactly this text; false when there is none.
bool SelectString(wxComboBox* pCombo, const CString& text);

/// What a picker is asked for; tests answer instead of the real dialog.
struct PickRequest {
    enum Kind { openFile, openFiles, saveFile, folder, font } nKind = openFile;
    CString strTitle;       // the dialog title or the folder prompt
    CString strInitialDir;  // may be empty
    CString strDefaultExt;  // without a dot
    CString strFilter;      // the class library's form "Text|*.x|...||"
};
struct PickAnswer {
    bool bOk = false;
    CStringArray paths;  // one for a file or folder, several for openFiles
    LOGFONTW font{};
};
using PickHook = std::function<PickAnswer(const PickRequest&, const LOGFONTW* pStartFont)>;
/// Installs (or with nullptr removes) the hook that replaces every picker.
void SetPickHook(PickHook hook);

/// The filter in wx's form: the trailing "||" removed.
wxString WxFilter(const CString& filter);

/// File pickers owned by pParent; false when cancelled.
bool PickFiles(CWnd* pParent, const PickRequest& request, CStringArray& paths);
/// The folder picker; false when cancelled or when it gives no path.
bool PickFolder(CWnd* pParent, const CString& prompt, CString& folder);
/// The font picker started from font; on OK font is the chosen one.
bool PickFont(CWnd* pParent, LOGFONTW& font);

}  // namespace dlgutil

/// A dialog whose template is one of res/dialogs (copied into res/ beside the program).
class CResDialog : public CDialog {
public:
    CResDialog(const char* lpszTemplateName, CWnd* pParent) : CDialog(lpszTemplateName, pParent) {}
};
