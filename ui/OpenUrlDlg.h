#pragma once
// Open Media URL: one edit field for the URL.

#include "platform/win/Dialog.h"

class COpenUrlDlg : public CDialog {
public:
    explicit COpenUrlDlg(CWnd* pParent = nullptr) : CDialog("IDD_133", pParent) {}
    /// The public sample video the field starts with.
    static constexpr const char16_t* kSampleUrl =
        u"https://test-videos.co.uk/vids/bigbuckbunny/mp4/h264/360/Big_Buck_Bunny_360_10s_1MB.mp4";
    CString m_strUrl;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 1009, m_strUrl); }
};
