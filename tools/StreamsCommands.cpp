// korvo-tool streams: checks the stream items of a Contents file and gives dead or moved ones
// the station directory's address.

#include <cstdio>
#include <string>
#include <vector>

#include "app/KorvoApp.h"
#include "app/KorvoDoc.h"
#include "net/StreamCheck.h"
#include "net/StreamStore.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "radio/RadioBrowseDb.h"
#include "radio/StationChecks.h"
#include "radio/StreamHeal.h"
#include "tools/ToolCommand.h"

namespace {
CString Arg(const std::string& s) { return CString::FromUtf8(s); }

// The Contents file's stream items, checked; the outcomes also go to the store of checks.
struct CheckedContents {
    // Owns the media items that items points to, so it has to live as long as they are used.
    CKorvoDoc doc;
    std::vector<CMediaItem*> items;
    // results[i] is the outcome for items[i]; both callers walk the two by one index.
    std::vector<StreamCheckResult> results;
};

// Fills c from the file at path and checks its streams over the network. On false, error holds the
// messages raised while loading, one to a line, and nothing has been checked.
bool LoadAndCheck(const std::string& path, CheckedContents& c, std::string& error) {
    std::vector<std::string> boxes;
    // Message boxes raised while loading are collected and answered with OK. The handler refers to
    // the local boxes, so the previous one must be back in place before this function returns.
    MessageBoxHandler previous = SetMessageBoxHandler([&boxes](const MessageBoxRequest& r) {
        boxes.push_back(r.strText.ToUtf8());
        return IDOK;
    });
    c.doc.LoadTables(GetCurrentDirectoryString());
    // A read counts as failed only if it also left a message; a silent failure goes on with what
    // doc holds.
    bool ok = c.doc.ReadContentsFile(Arg(path)) || boxes.empty();
    SetMessageBoxHandler(previous);
    if (!ok) {
        for (const std::string& b : boxes) error += (error.empty() ? "" : "\n") + b;
        return false;
    }
    CollectStreamItems(c.doc.m_Contents.m_Topics, c.items);
    std::vector<CString> urls;
    for (CMediaItem* item : c.items) urls.push_back(item->m_strUrl);
    c.results = CStreamChecker::CheckAll(urls);

    // Without a user data folder the checks are just not recorded. Trouble with the store goes to
    // standard error and leaves both the return value and the printed results alone.
    CString folder = CKorvoApp::UserDataFolderPath();
    if (!folder.IsEmpty()) {
        CStreamStore store(CStreamStore::PathIn(folder));
        CString kept;
        store.Load(&kept);
        if (!kept.IsEmpty())
            std::fprintf(stderr, "The damaged %s was kept as %s.\n", "streams.json", kept.ToUtf8().c_str());
        // Recorded under the address that was checked: urls holds the addresses as read, before
        // StreamsHeal changes an item.
        for (size_t i = 0; i < urls.size(); ++i) store.Record(urls[i], c.results[i]);
        if (!store.Save()) std::fprintf(stderr, "The checks could not be kept in %s.\n", "streams.json");
    }
    return true;
}

// Dead streams do not make the command fail: it returns 0 once the file was read, whatever the
// states are.
int StreamsCheck(const std::vector<std::string>& args) {
    if (args.size() != 1) return ToolFail(ToolUsage("streams check"));
    CKorvoApp app;
    CheckedContents c;
    std::string error;
    if (!LoadAndCheck(args[0], c, error)) return ToolFail(error);
    for (size_t i = 0; i < c.items.size(); ++i) {
        const StreamCheckResult& r = c.results[i];
        // Three fields parted by tabs: state, address, and the new address for a moved stream or
        // the cause for any other state.
        std::string line = std::string(StreamStateWord(r.state)) + "\t" + c.items[i]->m_strUrl.ToUtf8() + "\t" +
                           (r.state == StreamState::moved ? r.strTarget : r.strCause).ToUtf8();
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

// Takes the Contents file to read, the station data and the Contents file to write, in that order.
// The station data is loaded first, so bad data ends the command before any stream is checked.
int StreamsHeal(const std::vector<std::string>& args) {
    if (args.size() != 3) return ToolFail(ToolUsage("streams heal"));
    CKorvoApp app;
    CRadioBrowseDb db;
    CString error;
    switch (db.LoadFromFile(Arg(args[1]), &error)) {
        case CRadioBrowseDb::loadOk:
        case CRadioBrowseDb::loadEmpty: break;
        case CRadioBrowseDb::loadWrongSchema: return ToolFail("RB data wrong schema.");
        default: {
            CString text = error;
            text.Trim();
            return ToolFail(text.ToUtf8());
        }
    }

    CheckedContents c;
    std::string loadError;
    if (!LoadAndCheck(args[0], c, loadError)) return ToolFail(loadError);
    for (size_t i = 0; i < c.items.size(); ++i) {
        CString url = HealedUrlFor(db, *c.items[i], c.results[i], db.m_checks.Fn());
        // An empty address means there is nothing to change for this item.
        if (url.IsEmpty()) continue;
        // Printed before the assignment, while the item still has its old address.
        std::printf("%s -> %s\n", c.items[i]->m_strUrl.ToUtf8().c_str(), url.ToUtf8().c_str());
        c.items[i]->m_strUrl = url;
    }
    std::vector<std::string> boxes;
    MessageBoxHandler previous = SetMessageBoxHandler([&boxes](const MessageBoxRequest& r) {
        boxes.push_back(r.strText.ToUtf8());
        return IDOK;
    });
    // Written even if no address changed, so a successful run leaves an output file.
    BOOL written = c.doc.WriteContentsFile(Arg(args[2]));
    SetMessageBoxHandler(previous);
    if (!written) return ToolFail(boxes.empty() ? "The Contents file " + args[2] + " could not be written." : boxes[0]);
    return 0;
}

// Takes off the group's word and hands on the rest: "check", "a.dat" calls StreamsCheck with
// "a.dat" alone.
int Streams(const std::vector<std::string>& args) {
    if (args.empty()) return ToolFail(ToolUsage("streams"));
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "check") return StreamsCheck(rest);
    if (args[0] == "heal") return StreamsHeal(rest);
    return ToolFail(ToolUsage("streams"));
}
}  // namespace

KORVO_TOOL_COMMAND(streams, "streams", Streams);
