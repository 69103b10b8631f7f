#include "platform/win/KeyRepeat.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/eventfilter.h>

#include <map>

namespace {
// One entry per held key: the time stamp of the press that began or last repeated it, and
// whether that press was a repeat. A char hook and the key-down of one press share a stamp.
struct Held {
    long stamp;
    bool repeat;
};

class CKeyRepeatFilter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN) {
            const auto& key = static_cast<const wxKeyEvent&>(event);
            auto it = m_held.find(key.GetKeyCode());
            if (it == m_held.end())
                m_held[key.GetKeyCode()] = Held{key.GetTimestamp(), false};
            else if (it->second.stamp != key.GetTimestamp())
                it->second = Held{key.GetTimestamp(), true};
        } else if (type == wxEVT_KEY_UP) {
            m_held.erase(static_cast<const wxKeyEvent&>(event).GetKeyCode());
        } else if (type == wxEVT_ACTIVATE_APP) {
            m_held.clear();  // releases while another program had the keyboard never reach us
        }
        return Event_Skip;
    }
    bool IsRepeat(const wxKeyEvent& key) const {
        auto it = m_held.find(key.GetKeyCode());
        return it != m_held.end() && it->second.stamp == key.GetTimestamp() && it->second.repeat;
    }

private:
    std::map<int, Held> m_held;
};

CKeyRepeatFilter* g_filter = nullptr;
}  // namespace

void InstallKeyRepeatTracker() {
    if (g_filter) return;
    g_filter = new CKeyRepeatFilter;  // lives as long as the program
    wxEvtHandler::AddFilter(g_filter);
}

bool IsKeyRepeat(const wxKeyEvent& event) { return g_filter ? g_filter->IsRepeat(event) : event.IsAutoRepeat(); }
