/*
 * Keeps the user interface alive during slow work: input is held back, and a small window with
 * Cancel appears once the wait has lasted 700 ms. RunWithUiWait moves the job to a worker thread
 * and pumps events on the user-interface thread until the job returns; message boxes the worker
 * asks for go through a queue to that thread, which shows them and hands back the answers.
 * CUiWaitScope offers the same filter and window to code whose own event loop keeps running, and
 * drives them from a timer. Esc and Cancel only ask: neither ends the wait by itself.
 */
#include "platform/win/UiWait.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/core/MessageBox.h"

namespace {
// A wait that lasts shows this small window: what is awaited, a moving bar, and Cancel.
class CWaitWindow : public wxDialog {
public:
    CWaitWindow(wxWindow* pParent, const wxString& text, std::function<void()> cancel)
        : wxDialog(pParent, wxID_ANY, "Korvo", wxDefaultPosition, wxDefaultSize, wxCAPTION, kWaitWindowName),
          m_cancel(std::move(cancel)) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        auto* label = new wxStaticText(this, wxID_ANY, text);
        label->Wrap(FromDIP(420));
        sizer->Add(label, 0, wxALL, FromDIP(12));
        m_gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(FromDIP(320), -1));
        sizer->Add(m_gauge, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(12));
        m_button = new wxButton(this, wxID_CANCEL, "Cancel");
        sizer->Add(m_button, 0, wxALIGN_RIGHT | wxALL, FromDIP(12));
        SetSizerAndFit(sizer);
        m_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); });
        CentreOnParent();
    }
    void Cancel() {
        // The disabled button doubles as the "already asked" mark, so a click and a later Esc
        // through the filter make one call.
        if (!m_cancel || !m_button->IsEnabled()) return;
        m_button->Disable();
        m_cancel();
    }
    /// Ends the window; what it would cancel is over (its deletion comes later).
    void End() {
        // The callback points into the scope or the stack frame that is about to go, so a late
        // click must find it empty.
        m_cancel = nullptr;
        Destroy();
    }
    void Pulse() { m_gauge->Pulse(); }
    // Child controls count as the window's own through their top-level parent; a null or
    // non-window event source does not.
    bool Owns(wxObject* pObject) const {
        auto* pWindow = wxDynamicCast(pObject, wxWindow);
        return pWindow && wxGetTopLevelParent(pWindow) == this;
    }

private:
    std::function<void()> m_cancel;
    wxGauge* m_gauge = nullptr;
    wxButton* m_button = nullptr;
};

// Holds back input while a job runs, except the wait window's; Esc asks the job to stop.
class CWaitInputFilter : public wxEventFilter {
public:
    // The filter is registered by its address, hence no copies, and the destructor has to
    // unregister it.
    explicit CWaitInputFilter(std::function<void()> cancel) : m_cancel(std::move(cancel)) {
        wxEvtHandler::AddFilter(this);
    }
    ~CWaitInputFilter() override { wxEvtHandler::RemoveFilter(this); }
    CWaitInputFilter(const CWaitInputFilter&) = delete;
    CWaitInputFilter& operator=(const CWaitInputFilter&) = delete;

    void SetWindow(CWaitWindow* pWindow) { m_pWindow = pWindow; }

    // Esc is tested before ownership, so it cancels even with the focus inside the wait window.
    // Event types not listed here, such as paint, size and timer events, pass through and keep the
    // program drawing.
    int FilterEvent(wxEvent& event) override {
        const wxEventType t = event.GetEventType();
        const bool bOwn = m_pWindow && m_pWindow->Owns(event.GetEventObject());
        if (t == wxEVT_KEY_DOWN || t == wxEVT_CHAR_HOOK) {
            if (static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE) {
                if (m_pWindow)
                    m_pWindow->Cancel();
                else
                    m_cancel();
                return Event_Processed;
            }
            return bOwn ? Event_Skip : Event_Processed;
        }
        if (bOwn) return Event_Skip;
        if (t == wxEVT_KEY_UP || t == wxEVT_CHAR || t == wxEVT_MENU || t == wxEVT_BUTTON || t == wxEVT_TOOL ||
            t == wxEVT_CLOSE_WINDOW || t == wxEVT_CONTEXT_MENU || event.IsKindOf(wxCLASSINFO(wxMouseEvent)))
            return Event_Processed;
        return Event_Skip;
    }

private:
    std::function<void()> m_cancel;
    wxWeakRef<CWaitWindow> m_pWindow;  // null again when the window has gone
};

// A box the job asked for, answered by the waiting thread.
struct PendingBox {
    MessageBoxRequest request;
    int answer = 0;
    bool done = false;
};

// A short wait (a local file, a quick server) shows no window.
constexpr auto kWindowDelay = std::chrono::milliseconds(700);

CWaitWindow* ShowWaitWindow(const CString& strText, std::function<void()> giveUp) {
    const wxString text =
        strText.IsEmpty() ? wxString("Waiting for the network...") : wxString::FromUTF8(strText.ToUtf8());
    auto* pWindow =
        new CWaitWindow(wxTheApp->GetTopWindow(), text + "\n\nPress Esc or Cancel to give up.", std::move(giveUp));
    pWindow->Show();
    return pWindow;
}
}  // namespace

// onCancel is declared before the filter so that it outlives it. GiveUp sets its flag before
// calling out, which makes a second or nested request do nothing.
struct CUiWaitScope::Impl {
    explicit Impl(std::function<void()> cancel)
        : onCancel(std::move(cancel)), filter([this] { GiveUp(); }), started(std::chrono::steady_clock::now()) {}
    void GiveUp() {
        if (bGaveUp) return;
        bGaveUp = true;
        if (onCancel) onCancel();
    }
    std::function<void()> onCancel;
    CWaitInputFilter filter;
    std::chrono::steady_clock::time_point started;
    wxWeakRef<CWaitWindow> pWindow;  // its parent (the main window) may go first
    bool bGaveUp = false;
    bool bShown = false;  // once: a window closed with its parent does not come back
    wxTimer timer;
};

CUiWaitScope::CUiWaitScope(const CString& strText, std::function<void()> onCancel)
    : m_pImpl(std::make_unique<Impl>(std::move(onCancel))) {
    wxBeginBusyCursor();
    Impl* p = m_pImpl.get();
    // Ticks come every 100 ms, so the window opens at about the seventh (700 ms), or one later if
    // that tick falls just short. The raw p stays valid because the destructor stops the timer
    // before Impl goes.
    p->timer.Bind(wxEVT_TIMER, [p, strText](wxTimerEvent&) {
        if (!p->bShown && !p->bGaveUp && std::chrono::steady_clock::now() - p->started >= kWindowDelay) {
            p->bShown = true;
            p->pWindow = ShowWaitWindow(strText, [p] { p->GiveUp(); });
            p->filter.SetWindow(p->pWindow.get());
        }
        if (p->pWindow) p->pWindow->Pulse();
    });
    p->timer.Start(100);
}

CUiWaitScope::~CUiWaitScope() {
    m_pImpl->timer.Stop();
    m_pImpl->filter.SetWindow(nullptr);
    if (m_pImpl->pWindow) m_pImpl->pWindow->End();
    wxEndBusyCursor();
}

void RunWithUiWait(const WaitJob& job, const WaitCancelFn& onCancel, const CString& strText) {
    // Without an application, or off the main thread, the job simply blocks its caller: it gets a
    // null cancel event, and onCancel is not called.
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
        // The box lives on the asking thread's stack; the queue may point to it because this
        // thread stays here until done is set.
        PendingBox box{r};
        std::unique_lock<std::mutex> lock(mutex);
        boxes.push_back(&box);
        wxWakeUpIdle();
        answered.wait(lock, [&] { return box.done; });
        return box.answer;
    });
    {
        bool bGaveUp = false;
        // Sets the event the job was given and keeps a window from opening for a job already told
        // to stop. The loop below still runs until the job returns.
        auto giveUp = [&] {
            bGaveUp = true;
            cancel.SetEvent();
            if (onCancel) onCancel();
        };
        CWaitInputFilter filter(giveUp);
        CWaitWindow* pWindow = nullptr;
        const auto started = std::chrono::steady_clock::now();
        auto lastPulse = started;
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
                // Shown without the mutex, so other threads can queue boxes meanwhile. Once done
                // is set and the lock released, the box may vanish and must not be touched.
                int answer = shown ? shown(box->request) : IDOK;
                std::lock_guard<std::mutex> lock(mutex);
                box->answer = answer;
                box->done = true;
                // Several threads may be waiting on this one condition; each checks its own box,
                // so all are woken.
                answered.notify_all();
                continue;
            }
            if (!pWindow && !bGaveUp && std::chrono::steady_clock::now() - started >= kWindowDelay) {
                pWindow = ShowWaitWindow(strText, giveUp);
                filter.SetWindow(pWindow);
            }
            if (pWindow && std::chrono::steady_clock::now() - lastPulse >= std::chrono::milliseconds(100)) {
                lastPulse = std::chrono::steady_clock::now();
                pWindow->Pulse();
            }
            // With true, a yield inside another yield returns quietly instead of asserting.
            wxTheApp->Yield(true);  // paint, timers and posted messages; the filter holds input
            wxMilliSleep(15);
        }
        // The worker uses this frame's locals by reference, so it must have ended before any of
        // them goes.
        worker.join();
        filter.SetWindow(nullptr);
        if (pWindow) pWindow->End();
    }
    // Put back only after the join: the temporary handler refers to locals of this call and must
    // not outlast it.
    SetMessageBoxHandler(shown);
}

void InstallUiWait() { SetWaitRunnerImpl(&RunWithUiWait); }
