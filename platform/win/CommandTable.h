#pragma once
// A window class's commands in one table: each row gives a command's id, menu text,
// accelerator, handler and update handler. The menu bar (or a context menu), the dispatch
// and the command-update pass are all built from the rows, so a new command is one row.
// A row without a handler shows disabled and never runs.

#include <wx/menu.h>
#include <wx/window.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/win/FrameWnd.h"

/// Row ids that are no command: a separator, and the start of a popup named by the text.
constexpr UINT ID_POPUP = 0xFFFFFFFFu;

template <class Target>
struct CCommandDef {
    UINT nID;
    const char16_t* pszText;
    const char16_t* pszAccel = u"";
    void (*pfnHandler)(Target&) = nullptr;
    void (*pfnUpdate)(Target&, CCmdUI&) = nullptr;
    /// Shown with a check mark that the update handler sets.
    bool bCheckable = false;
};

template <class Target>
class CCommandTable {
public:
    using Row = CCommandDef<Target>;
    CCommandTable(std::initializer_list<Row> rows) : m_rows(rows) {}
    explicit CCommandTable(std::vector<Row> rows) : m_rows(std::move(rows)) {}

    const std::vector<Row>& Rows() const { return m_rows; }

    const Row* Find(UINT nID) const {
        if (nID == ID_SEPARATOR || nID == ID_POPUP) return nullptr;
        for (const Row& row : m_rows)
            if (row.nID == nID) return &row;
        return nullptr;
    }

    /// The text a menu shows: the text, a tab and the accelerator when there is one.
    static CString MenuText(const Row& row) {
        CString text = row.pszText;
        if (row.pszAccel && *row.pszAccel) text += CString(u"\t") + row.pszAccel;
        return text;
    }

    /// The menu bar: each ID_POPUP row opens a popup that holds the rows after it.
    std::vector<CMenuPopupDef> MenuBar() const {
        std::vector<CMenuPopupDef> menus;
        for (const Row& row : m_rows) {
            if (row.nID == ID_POPUP) {
                menus.push_back({row.pszText, {}});
            } else if (!menus.empty()) {
                menus.back().items.push_back({row.nID, row.nID == ID_SEPARATOR ? CString() : MenuText(row)});
                menus.back().items.back().bCheckable = row.bCheckable;
            }
        }
        return menus;
    }

    /// The update pass for one command: false when the id is not in the table.
    bool Update(Target& target, UINT nID, CCmdUI& cmdUI) const {
        const Row* pRow = Find(nID);
        if (!pRow) return false;
        if (!pRow->pfnHandler)
            cmdUI.Enable(FALSE);
        else if (pRow->pfnUpdate)
            pRow->pfnUpdate(target, cmdUI);
        return true;
    }

    /// Runs a command as a menu click or an accelerator does: only when its update handler
    /// enables it. False when the id is not in the table.
    bool Execute(Target& target, UINT nID) const {
        const Row* pRow = Find(nID);
        if (!pRow) return false;
        CCmdUI cmdUI(nID);
        Update(target, nID, cmdUI);
        if (cmdUI.m_bEnable && cmdUI.m_bShow) pRow->pfnHandler(target);
        return true;
    }

private:
    std::vector<Row> m_rows;
};

/// A context menu from a table: the rows its update handlers leave shown (disabled ones
/// greyed, checkable ones checked as they say), tracked at pt in pWindow's client
/// coordinates; the chosen row runs at once. An ID_POPUP row with a text opens a submenu of
/// the rows after it, up to an ID_POPUP row without a text. False when no row was shown or
/// none was chosen.
template <class Target>
int ChooseFromContextMenu(const CCommandTable<Target>& table, Target& target, wxWindow* pWindow, const wxPoint& pt);

template <class Target>
bool TrackContextMenu(const CCommandTable<Target>& table, Target& target, wxWindow* pWindow, const wxPoint& pt) {
    const int choice = ChooseFromContextMenu(table, target, pWindow, pt);
    if (choice == wxID_NONE) return false;
    table.Execute(target, static_cast<UINT>(choice));
    return true;
}

/// The same menu, only chosen from: the row's id, or wxID_NONE when none was shown or chosen.
template <class Target>
int ChooseFromContextMenu(const CCommandTable<Target>& table, Target& target, wxWindow* pWindow, const wxPoint& pt) {
    wxMenu menu;
    wxMenu* pSub = nullptr;  // the submenu being filled, owned here until appended
    const char16_t* pszSub = nullptr;
    auto closeSub = [&] {
        if (pSub && pSub->GetMenuItemCount() > 0)
            menu.AppendSubMenu(pSub, wxString::FromUTF8(CString(pszSub).ToUtf8()));
        else
            delete pSub;
        pSub = nullptr;
    };
    for (const auto& row : table.Rows()) {
        if (row.nID == ID_POPUP) {
            closeSub();
            if (row.pszText && *row.pszText) {
                pSub = new wxMenu;
                pszSub = row.pszText;
            }
            continue;
        }
        wxMenu& into = pSub ? *pSub : menu;
        if (row.nID == ID_SEPARATOR) {
            if (into.GetMenuItemCount() > 0) into.AppendSeparator();
            continue;
        }
        CCmdUI cmdUI(row.nID);
        table.Update(target, row.nID, cmdUI);
        if (!cmdUI.m_bShow) continue;
        const CString text = cmdUI.m_strText.IsEmpty() ? CCommandTable<Target>::MenuText(row) : cmdUI.m_strText;
        const wxString label = wxString::FromUTF8(text.ToUtf8());
        const int wxId = WxIdFromCommand(row.nID);
        wxMenuItem* pItem = row.bCheckable ? into.AppendCheckItem(wxId, label) : into.Append(wxId, label);
        pItem->Enable(cmdUI.m_bEnable);
        if (row.bCheckable) pItem->Check(cmdUI.m_bCheck);
    }
    closeSub();
    if (menu.GetMenuItemCount() == 0) return wxID_NONE;
    CContextMenuScope scope(pWindow, &menu);
    const int choice = PopupMenuChoice(pWindow, menu, pt);
    if (choice == wxID_NONE || scope.OwnerGoing()) return wxID_NONE;
    return static_cast<int>(CommandFromWxId(choice));
}
