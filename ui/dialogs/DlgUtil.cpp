/*
 * Runs the dialogs' pickers and fills and sizes their combo boxes. PickFiles, PickFolder and
 * PickFont first ask one shared hook; if it is set, its answer replaces the wx dialog, otherwise
 * the real dialog runs modally. The caller's folder or font is written only on success, while
 * PickFiles empties its list at the start. FillTypeCombo appends the type names and then lets
 * FitDroppedWidth measure them, so entries must be in place before the width is fitted.
 */
#include "ui/dialogs/DlgUtil.h"

#include <wx/dcclient.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>
#include <wx/settings.h>

#include <algorithm>

#include "platform/core/Paths.h"
#include "platform/win/FontWx.h"
#include "ui/dialogs/DialogLogic.h"

namespace dlgutil {

namespace {
// The hook lives in a function-local static, built on first use. The reference lets SetPickHook
// assign to the same object the pickers test.
PickHook& Hook() {
    static PickHook hook;
    return hook;
}
}  // namespace

void SetPickHook(PickHook hook) { Hook() = std::move(hook); }

void FitDroppedWidth(wxComboBox* pCombo) {
    if (!pCombo) return;
    wxClientDC dc(pCombo);
    dc.SetFont(pCombo->GetFont());
    int widest = 0;
    for (unsigned i = 0; i < pCombo->GetCount(); ++i)
        widest = std::max(widest, dc.GetTextExtent(pCombo->GetString(i)).x);
    // A widest text of 120 pixels with edges of 1 and a scroll bar of 15 gives 120 + 2 + 15 = 137.
    const int width = widest + 2 * wxSystemSettings::GetMetric(wxSYS_EDGE_X, pCombo) +
                      wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, pCombo);
    // GTK's pop-up follows the control's width: never narrower than the widest entry.
    if (width > pCombo->GetSize().x) pCombo->SetMinSize(wxSize(width, -1));
}

void FillTypeCombo(wxComboBox* pCombo) {
    if (!pCombo) return;
    for (const CString& name : dlglogic::TypeComboNames()) pCombo->Append(Wx(name));
    FitDroppedWidth(pCombo);
}

// The match is case-sensitive. When nothing matches, the present selection stays as it was.
bool SelectString(wxComboBox* pCombo, const CString& text) {
    if (!pCombo) return false;
    const int i = pCombo->FindString(Wx(text), true);
    if (i == wxNOT_FOUND) return false;
    pCombo->SetSelection(i);
    return true;
}

wxString WxFilter(const CString& filter) {
    // Works on a copy and strips bars until none is left at the end: "Text|*.x||" becomes
    // "Text|*.x".
    CString f = filter;
    while (f.Right(1) == u"|") f = f.Left(f.GetLength() - 1);
    return Wx(f);
}

bool PickFiles(CWnd* pParent, const PickRequest& request, CStringArray& paths) {
    paths.RemoveAll();
    if (Hook()) {
        PickAnswer answer = Hook()(request, nullptr);
        if (!answer.bOk) return false;
        paths.Copy(answer.paths);
        return !paths.IsEmpty();
    }
    // Saving replaces the open flags instead of adding to them, since wx does not allow open and
    // save styles together.
    long style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    if (request.nKind == PickRequest::openFiles) style |= wxFD_MULTIPLE;
    if (request.nKind == PickRequest::saveFile) style = wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
    // without a start folder of the user's setting, the folder of the last pick of this run
    static wxString s_lastFolder;
    const wxString start = request.strInitialDir.IsEmpty() ? s_lastFolder : Wx(request.strInitialDir);
    wxFileDialog dialog(pParent ? pParent->GetWx() : nullptr, Wx(request.strTitle), start, wxEmptyString,
                        WxFilter(request.strFilter), style);
    if (dialog.ShowModal() != wxID_OK) return false;
    // Remembered only after OK, so a cancelled dialog does not move the next start folder.
    s_lastFolder = dialog.GetDirectory();
    wxArrayString chosen;
    if (request.nKind == PickRequest::openFiles)
        dialog.GetPaths(chosen);
    else
        chosen.Add(dialog.GetPath());
    for (const wxString& p : chosen) {
        CString path = Ks(p);
        // The default extension is added to a saved name typed without one.
        if (request.nKind == PickRequest::saveFile && !request.strDefaultExt.IsEmpty()) {
            // Only the part after the last slash is searched for a dot: in "/a.b/list" the slash
            // is at 4, "list" has no dot and gets the extension, while "list.v2" stays. Without a
            // slash the index is -1 and the whole text is searched.
            const int slash = path.ReverseFind(u'/');
            if (path.Mid(slash + 1).Find(u'.') < 0) path += CString(u".") + request.strDefaultExt;
        }
        paths.Add(path);
    }
    return !paths.IsEmpty();
}

bool PickFolder(CWnd* pParent, const CString& prompt, CString& folder) {
    CString chosen;
    if (Hook()) {
        PickRequest request;
        request.nKind = PickRequest::folder;
        request.strTitle = prompt;
        PickAnswer answer = Hook()(request, nullptr);
        if (!answer.bOk || answer.paths.IsEmpty()) return false;
        chosen = answer.paths[0];
    } else {
        wxDirDialog dialog(pParent ? pParent->GetWx() : nullptr, Wx(prompt), wxEmptyString, wxDD_DEFAULT_STYLE);
        if (dialog.ShowModal() != wxID_OK) return false;
        chosen = Ks(dialog.GetPath());
    }
    if (chosen.IsEmpty()) return false;
    folder = chosen;
    return true;
}

// The hook gets the current font as its start value, just as the wx dialog does. On cancel the
// caller's font is untouched.
bool PickFont(CWnd* pParent, LOGFONTW& font) {
    if (Hook()) {
        PickRequest request;
        request.nKind = PickRequest::font;
        PickAnswer answer = Hook()(request, &font);
        if (!answer.bOk) return false;
        font = answer.font;
        return true;
    }
    wxFontData data;
    data.SetInitialFont(FontFromLogFont(font));
    data.EnableEffects(true);
    wxFontDialog dialog(pParent ? pParent->GetWx() : nullptr, data);
    if (dialog.ShowModal() != wxID_OK) return false;
    font = LogFontFromFont(dialog.GetFontData().GetChosenFont());
    return true;
}

}  // namespace dlgutil
