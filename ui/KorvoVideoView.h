#pragma once
// The right pane while a video plays: a native window the video is drawn into, with the
// wheel for volume, Space for pause (files) or mute (streams) and Tab to the controls bar.

#include "platform/win/View.h"

class CKorvoVideoView : public CWndView {
public:
    CKorvoVideoView();
    ~CKorvoVideoView() override;

    BOOL m_bErasePending = FALSE;

    DECLARE_DYNCREATE(CKorvoVideoView)

protected:
    wxWindow* CreateWx(wxWindow* pParent) override;
    int OnCreate(CCreateContext* pContext) override;

private:
    bool IsPlayerActive() const;
    void OnPaint();
    void OnSize();
    void OnMouseWheel(int rotation);
    void OnKeyDown(int keyCode, bool bRepeat);
};
