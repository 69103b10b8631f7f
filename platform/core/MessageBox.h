#pragma once
// The one entry point for message boxes. The program installs a real dialog, korvo-tool prints,
// and tests install CMessageBoxRecorder to assert every text and script the answers.

#include <deque>
#include <functional>
#include <vector>

#include "platform/core/Types.h"

enum : UINT {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONHAND = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONASTERISK = 0x40,
    MB_TYPEMASK = 0xF,
    MB_ICONMASK = 0xF0,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

struct MessageBoxRequest {
    HWND hOwner = nullptr;
    CString strText;
    CString strCaption;
    UINT nType = MB_OK;
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

/// Installs the handler and returns the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

/// The application's name, used as the caption of AfxMessageBox.
void SetAppCaption(const CString& caption);
CString GetAppCaption();

/// The class library's box: caption is the application name.
int AfxMessageBox(const CString& text, UINT type = MB_OK, UINT helpId = 0);
/// The Win32 box with an owner and caption.
int MessageBox(HWND owner, const CString& text, const CString& caption, UINT type);

/// Records every box while alive; answers with scripted results, then with the default
/// answer of the box's type (IDOK, or IDYES for Yes/No boxes unless told otherwise).
class CMessageBoxRecorder {
public:
    CMessageBoxRecorder();
    ~CMessageBoxRecorder();
    CMessageBoxRecorder(const CMessageBoxRecorder&) = delete;
    CMessageBoxRecorder& operator=(const CMessageBoxRecorder&) = delete;

    void PushAnswer(int answer) { m_answers.push_back(answer); }
    const std::vector<MessageBoxRequest>& Boxes() const { return m_boxes; }
    /// The texts shown, in order, as UTF-8 for easy assertions.
    std::vector<std::string> Texts() const;
    void Clear() { m_boxes.clear(); }

private:
    std::vector<MessageBoxRequest> m_boxes;
    std::deque<int> m_answers;
    MessageBoxHandler m_previous;
};
