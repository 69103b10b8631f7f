/*
 * Runs one stream check at a time and carries its results to the status bar, the list icons and
 * the document. Start gives the addresses to a checker whose callbacks post to the user-interface
 * thread, where OnResult records and counts a result and Finish joins the checker and saves the
 * store. Posted calls carry the generation of their run, so those left from an earlier run are
 * dropped. The stored results later choose the row icons and the offered addresses, which Apply
 * writes to the document once the user agrees.
 */
#include "ui/StreamChecksUi.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>

#include <memory>

#include "app/KorvoApp.h"
#include "model/Topic.h"
#include "net/StreamCheck.h"
#include "net/StreamStore.h"
#include "platform/core/MessageBox.h"
#include "radio/StreamHeal.h"
#include "ui/MainFrame.h"
#include "ui/PlayerAccess.h"

namespace streamchecks {
namespace {
// State of the current or last run. The worker callbacks capture only values and never touch it,
// so it needs no lock as long as the functions here are called on the user-interface thread.
struct Run {
    std::unique_ptr<CStreamChecker> checker;
    std::vector<CheckedItem> items;
    int generation = 0;
    int done = 0, alive = 0, dead = 0, moved = 0;
    bool running = false;
};
Run& TheRun() {
    static Run run;
    return run;
}

// Created at first use and kept until the program ends. Without a user data folder nothing is
// loaded.
CStreamStore& Store() {
    static std::unique_ptr<CStreamStore> store;
    if (!store) {
        CString folder = CKorvoApp::UserDataFolderPath();
        store = std::make_unique<CStreamStore>(CStreamStore::PathIn(folder));
        if (!folder.IsEmpty()) store->Load();
    }
    return *store;
}

void Status(const CString& text) {
    if (CMainFrame* frame = GetMainFrame()) frame->m_wndStatusBar.SetPaneText(0, text);
}

void RefreshList() {
    CKorvoApp* app = GetKorvoApp();
    if (app && app->m_hwndListView) {
        if (CWnd* list = CWnd::FromHandle(app->m_hwndListView)) list->Invalidate();
    }
}

void ShowProgress() {
    const Run& r = TheRun();
    CString text;
    text.Format(u"Checking streams: %d of %d (%d alive, %d dead, %d moved). Cancel on the topic's menu.", r.done,
                static_cast<int>(r.items.size()), r.alive, r.dead, r.moved);
    Status(text);
}

void Finish(int generation, bool canceled) {
    Run& r = TheRun();
    // Drops a call posted by an earlier run, or one that arrives after Shutdown has raised the
    // generation.
    if (generation != r.generation || !r.running) return;
    r.running = false;
    // This call was posted from the checker's callback, so the checker may still be winding down;
    // the join waits for it before the store is saved.
    if (r.checker) r.checker->Join();
    Store().Save();
    CString text;
    text.Format(u"%s: %d of %d streams checked: %d alive, %d dead, %d moved.",
                canceled ? u"Stream check canceled" : u"Stream check done", r.done, static_cast<int>(r.items.size()),
                r.alive, r.dead, r.moved);
    Status(text);
    RefreshList();
}

void OnResult(int generation, int index, StreamCheckResult result) {
    Run& r = TheRun();
    // The index counts in r.items, because Start built the address list from it in the same order.
    // The generation test comes first: an old index could name a different item of the new run.
    if (generation != r.generation || index < 0 || index >= static_cast<int>(r.items.size())) return;
    Store().Record(r.items[index].item.m_strUrl, result);
    // A result in another state than the three below counts only here, so done can exceed alive,
    // dead and moved together.
    ++r.done;
    if (result.state == StreamState::alive) ++r.alive;
    if (result.state == StreamState::dead) ++r.dead;
    if (result.state == StreamState::moved) ++r.moved;
    ShowProgress();
    RefreshList();
}

// Adds the topic's own streams first, then goes down into its children. An item is stored with the
// path of the topic that directly holds it, which a later edit needs.
void CollectTopic(const CTopic& topic, std::vector<CheckedItem>& out) {
    for (const CMediaItem& item : topic.m_Media)
        if (IsStreamItem(item)) out.push_back({topic.m_Path, item});
    for (const CTopic& child : topic.m_Children) CollectTopic(child, out);
}

wxBitmap Dot(const wxColour& colour) {
    wxBitmap bitmap(16, 16, 32);
    bitmap.UseAlpha();
    {
        // The block ends the device context, and with it the hold on the bitmap, before the bitmap
        // is returned.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(wxPen(colour.ChangeLightness(70)));
        dc.SetBrush(wxBrush(colour));
        dc.DrawCircle(8, 8, 5);
    }
    return bitmap;
}
}  // namespace

std::vector<CheckedItem> ItemsOfTopic(const CKorvoDoc& doc, const CNodeArray& path) {
    std::vector<CheckedItem> items;
    CTopic topic;
    // A path that leads to no topic gives an empty list, which Start answers with a message.
    if (doc.m_Contents.GetTopicCopy(path, topic)) CollectTopic(topic, items);
    return items;
}

std::vector<CheckedItem> ItemsOfFavorites(const CKorvoDoc& doc) {
    std::vector<CheckedItem> items;
    // Favourites and their topic paths are parallel arrays; the loop stops at the end of the
    // shorter one.
    for (INT_PTR i = 0; i < doc.m_Favorites.GetSize() && i < doc.m_FavoritePaths.GetSize(); ++i)
        if (IsStreamItem(doc.m_Favorites[i])) items.push_back({doc.m_FavoritePaths[i], doc.m_Favorites[i]});
    return items;
}

bool Start(std::vector<CheckedItem> items) {
    Run& r = TheRun();
    if (r.running) return false;
    if (items.empty()) {
        Status(u"No streams to check here.");
        return false;
    }
    if (r.checker) r.checker->Join();
    r.checker = std::make_unique<CStreamChecker>();
    r.items = std::move(items);
    r.done = r.alive = r.dead = r.moved = 0;
    // The callbacks below copy this number, so a late call still names the run it came from.
    const int generation = ++r.generation;
    std::vector<CString> urls;
    for (const CheckedItem& c : r.items) urls.push_back(c.item.m_strUrl);
    r.running = true;
    ShowProgress();
    // The workers only hand their outcomes to the user-interface thread.
    r.checker->Start(
        urls,
        [generation](int index, const StreamCheckResult& result) {
            if (wxTheApp) wxTheApp->CallAfter([generation, index, result] { OnResult(generation, index, result); });
        },
        [generation](bool canceled) {
            if (wxTheApp) wxTheApp->CallAfter([generation, canceled] { Finish(generation, canceled); });
        });
    return true;
}

bool IsRunning() { return TheRun().running; }

void Cancel() {
    Run& r = TheRun();
    if (!r.running || !r.checker) return;
    // This only asks the workers to stop. The run counts as running until Finish arrives, and
    // Start refuses a new one until then.
    r.checker->Cancel();
    Status(u"Canceling the stream check.");
}

void Shutdown() {
    Run& r = TheRun();
    if (r.checker) {
        r.checker->Cancel();
        r.checker->Join();
    }
    // Finish will not act for this run any more, so what has been recorded is saved here.
    if (r.running) Store().Save();
    r.running = false;
    // Calls already posted now hold an old generation and do nothing when they arrive.
    ++r.generation;
}

int AddStateImages(wxImageList* pImages) {
    if (!pImages) return -1;
    // The order alive, dead, moved must match the offsets 0, 1 and 2 of StateImageOffset, which
    // are added to the index returned here.
    int first = pImages->Add(Dot(wxColour(40, 170, 60)));
    pImages->Add(Dot(wxColour(210, 40, 40)));
    pImages->Add(Dot(wxColour(240, 160, 20)));
    return first;
}

int StateImageOffset(const CString& url) {
    const StreamRecord* rec = Store().Find(url);
    if (!rec) return -1;
    switch (rec->state) {
        case StreamState::alive: return 0;
        case StreamState::dead: return 1;
        case StreamState::moved: return 2;
        default: return -1;
    }
}

CString OfferedUrl(CKorvoDoc& doc, const CMediaItem& item) {
    const StreamRecord* rec = Store().Find(item.m_strUrl);
    if (!rec) return CString();
    // The result is rebuilt from the stored record, so an offer needs no new check.
    StreamCheckResult result{rec->state, rec->strCause, rec->strTarget};
    return HealedUrlFor(doc.m_rbDb, item, result, doc.m_rbDb.m_checks.Fn());
}

bool AnyOffered(CKorvoDoc& doc, const std::vector<CheckedItem>& items) {
    for (const CheckedItem& c : items)
        if (!OfferedUrl(doc, c.item).IsEmpty()) return true;
    return false;
}

namespace {
// Changes the items to their new addresses after one question; the document is then modified.
void Apply(CKorvoDoc& doc, const std::vector<CheckedItem>& items) {
    std::vector<std::pair<CheckedItem, CString>> changes;
    CString list;
    for (const CheckedItem& c : items) {
        CString url = OfferedUrl(doc, c.item);
        if (url.IsEmpty()) continue;
        // The question lists at most 20 changes, though all are made: with 23, it shows 20 lines
        // and "... and 3 more".
        if (changes.size() < 20) list += c.item.m_strUrl + u" -> " + url + u"\n";
        changes.emplace_back(c, url);
    }
    if (changes.empty()) {
        AfxMessageBox(u"The directory offers no new address for these streams.", MB_OK | MB_ICONINFORMATION);
        return;
    }
    CString question;
    if (changes.size() > 20) question.Format(u"... and %d more\n", static_cast<int>(changes.size()) - 20);
    question = list + question + (changes.size() == 1 ? u"\nChange the address?" : u"\nChange the addresses?");
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    for (const auto& [c, url] : changes) {
        CMediaItem edited = c.item;
        edited.m_strUrl = url;
        // The flags say that the favourite mark is unchanged and the fields are changed. A refused
        // edit ends the loop, and the changes made before it stay.
        if (!doc.ApplyMediaItemEdit(c.path, c.item, edited, FALSE, TRUE)) break;
    }
}
}  // namespace

void UseDirectoryUrl(CKorvoDoc& doc, const CNodeArray& path, const CMediaItem& item) { Apply(doc, {{path, item}}); }

void UpdateAll(CKorvoDoc& doc, const std::vector<CheckedItem>& items) { Apply(doc, items); }

}  // namespace streamchecks
