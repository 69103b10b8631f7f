/*
 * Routes both kinds of message box through one replaceable handler, falling back to printing on
 * standard error when none is installed. The handler and the caption share one lock in a
 * function-local state. The recorder plugs into the same slot: it saves the handler it displaces
 * and puts it back when destroyed, so nested recorders must end in reverse order of creation.
 */
#include "platform/core/MessageBox.h"

#include <cstdio>
#include <mutex>

namespace {
// Function-local, so a box or a caption set from another global's constructor (the
// application object's) finds them made.
struct BoxState {
    std::mutex mutex;  // guards handler and caption
    MessageBoxHandler handler;
    CString caption = u"Korvo";
};
BoxState& State() {
    static BoxState state;
    return state;
}
CString Caption() {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().caption;
}

int DefaultAnswer(UINT type) {
    // The mask strips the icon bits first: MB_YESNO | MB_ICONQUESTION is 0x24, which masks to 0x4
    // and so answers IDYES.
    switch (type & MB_TYPEMASK) {
        case MB_YESNO:
        case MB_YESNOCANCEL: return IDYES;
        default: return IDOK;
    }
}

// Without a display the box goes to standard error and takes its default answer.
int PrintBox(const MessageBoxRequest& r) {
    std::fprintf(stderr, "%s\n", r.strText.ToUtf8().c_str());
    return DefaultAnswer(r.nType);
}

int Show(const MessageBoxRequest& r) {
    MessageBoxHandler h;
    {
        // The handler is copied under the lock but run outside it, because it may block for long
        // or call back into functions here that take the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(State().mutex);
        h = State().handler;
    }
    return h ? h(r) : PrintBox(r);
}
}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> lock(State().mutex);
    MessageBoxHandler old = std::move(State().handler);
    State().handler = std::move(handler);
    return old;
}

void SetAppCaption(const CString& caption) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().caption = caption;
}
CString GetAppCaption() { return Caption(); }

int AfxMessageBox(const CString& text, UINT type, UINT) {
    return Show(MessageBoxRequest{nullptr, text, Caption(), type});
}

int MessageBox(HWND owner, const CString& text, const CString& caption, UINT type) {
    return Show(MessageBoxRequest{owner, text, caption, type});
}

CMessageBoxRecorder::CMessageBoxRecorder() {
    // The lambda captures this, so the recorder must stay at its address while installed.
    m_previous = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
        m_boxes.push_back(r);
        if (!m_answers.empty()) {
            int a = m_answers.front();
            m_answers.pop_front();
            return a;
        }
        return DefaultAnswer(r.nType);
    });
}

CMessageBoxRecorder::~CMessageBoxRecorder() { SetMessageBoxHandler(std::move(m_previous)); }

std::vector<std::string> CMessageBoxRecorder::Texts() const {
    std::vector<std::string> out;
    for (const auto& b : m_boxes) out.push_back(b.strText.ToUtf8());
    return out;
}
