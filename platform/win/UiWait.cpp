#include "platform/win/UiWait.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/utils.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/core/MessageBox.h"

namespace {
// Holds back input while a job runs; Esc asks the job to stop.
class CWaitInputFilter : public wxEventFilter {
public:
    explicit CWaitInputFilter(CEvent& cancel) : m_cancel(cancel) { wxEvtHandler::AddFilter(this); }
    ~CWaitInputFilter() override { wxEvtHandler::RemoveFilter(this); }
    CWaitInputFilter(const CWaitInputFilter&) = delete;
    CWaitInputFilter& operator=(const CWaitInputFilter&) = delete;

    int FilterEvent(wxEvent& event) override {
        const wxEventType t = event.GetEventType();
        if (t == wxEVT_KEY_DOWN || t == wxEVT_CHAR_HOOK) {
            if (static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE) m_cancel.SetEvent();
            return Event_Processed;
        }
        if (t == wxEVT_KEY_UP || t == wxEVT_CHAR || t == wxEVT_MENU || t == wxEVT_BUTTON || t == wxEVT_TOOL ||
            t == wxEVT_CLOSE_WINDOW || t == wxEVT_CONTEXT_MENU || event.IsKindOf(wxCLASSINFO(wxMouseEvent)))
            return Event_Processed;
        return Event_Skip;
    }

private:
    CEvent& m_cancel;
};

// A box the job asked for, answered by the waiting thread.
struct PendingBox {
    MessageBoxRequest request;
    int answer = 0;
    bool done = false;
};
}  // namespace

void RunWithUiWait(const WaitJob& job) {
    if (!wxTheApp || !wxIsMainThread()) {
        job(nullptr);
        return;
    }
    CEvent cancel;
    std::atomic<bool> finished{false};
    std::mutex mutex;
    std::condition_variable answered;
    std::deque<PendingBox*> boxes;
    const std::thread::id uiThread = std::this_thread::get_id();
    MessageBoxHandler shown;  // the real boxes, set just below
    shown = SetMessageBoxHandler([&](const MessageBoxRequest& r) -> int {
        if (std::this_thread::get_id() == uiThread) return shown ? shown(r) : IDOK;
        PendingBox box{r};
        std::unique_lock<std::mutex> lock(mutex);
        boxes.push_back(&box);
        wxWakeUpIdle();
        answered.wait(lock, [&] { return box.done; });
        return box.answer;
    });
    {
        CWaitInputFilter filter(cancel);
        wxBusyCursor busy;
        std::thread worker([&] {
            job(&cancel);
            finished = true;
            wxWakeUpIdle();
        });
        while (!finished) {
            PendingBox* box = nullptr;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (!boxes.empty()) {
                    box = boxes.front();
                    boxes.pop_front();
                }
            }
            if (box) {
                int answer = shown ? shown(box->request) : IDOK;
                std::lock_guard<std::mutex> lock(mutex);
                box->answer = answer;
                box->done = true;
                answered.notify_all();
                continue;
            }
            wxTheApp->Yield(true);  // paint, timers and posted messages; the filter holds input
            wxMilliSleep(15);
        }
        worker.join();
    }
    SetMessageBoxHandler(shown);
}

void InstallUiWait() { SetWaitRunnerImpl(&RunWithUiWait); }
