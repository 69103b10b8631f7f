#pragma once
// The right pane while a video plays: a native window the video is drawn into, with the
// wheel for volume, Space for pause (files) or mute (streams), Tab to the controls bar and a
// context menu choosing the subtitles of a file.

#include "platform/win/CommandTable.h"
#include "platform/win/View.h"

class CKorvoVideoView : public CWndView {
public:
    CKorvoVideoView();
    ~CKorvoVideoView() override;

    BOOL m_bErasePending = FALSE;

    /// The context menu's commands: "Subtitles" with "Off" and a row per track, "Audio" with a
    /// row per sound track of a DVD title.
    static const CCommandTable<CKorvoVideoView>& VideoMenu();

    DECLARE_DYNCREATE(CKorvoVideoView)

protected:
    wxWindow* CreateWx(wxWindow* pParent) override;
    int OnCreate(CCreateContext* pContext) override;

private:
    bool IsPlayerActive() const { return ActivePlayer() != nullptr; }
    /// The player while it has a graph and the view a document, else null.
    class CLavPlayer* ActivePlayer() const;
    void OnPaint();
    void OnSize();
    void OnMouseWheel(int rotation);
    void OnKeyDown(int keyCode, bool bRepeat);
    /// The menu command a plain key of the pane stands for, 0 for none.
    static UINT PlainKeyCommand(int keyCode);
    /// A DVD's keys: arrows and Enter in its menus, PageDown and PageUp for chapters; true
    /// when the key was the disc's.
    bool OnDvdKey(int keyCode);
    void OnContextMenu(const wxPoint& screenPos);
    /// A file's video plays (not a DVD: its menus own the picture).
    bool PlaysFileVideo() const;
};
