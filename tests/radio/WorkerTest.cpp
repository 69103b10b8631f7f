// The station database update from end to end: the worker against a local HTTPS server, each
// failure and each cancel point, and the document's start, cancel, success and failure handling.

#include <chrono>
#include <functional>
#include <thread>

#include "NetFixture.h"
#include "RadioTestUtil.h"
#include "app/KorvoDoc.h"
#include "net/NetSettings.h"
#include "platform/core/Program.h"
#include "platform/core/Settings.h"

using namespace radiotest;

namespace {
// Puts a recorder in place of the functions behind PostMessage and SendMessage, runs station
// updates and compares the recorded messages and the resulting databases with what is expected.
// WorkerTest fills the thread's parameters by hand and runs it on the test's own thread; DocTest
// starts it through the document and plays the frame's part by handing the last message back. A
// Recorder must be in place before an update starts, since results are judged from its list.
// Cancels come from inside the recorder's status callback, so they hit the same step on each run.
HWND const kMain = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x100));
// Neither handle names a real window. While a Recorder is installed nothing is delivered, and the
// two values only tell the receivers apart.
HWND const kDlg = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x200));

// One recorded message. The status is empty unless the message is UM_STATUS_TEXT, and the WPARAM
// is not kept.
struct Posted {
    HWND hWnd;
    UINT msg;
    LPARAM lParam;
    std::string status;
    // True for SendMessage, false for PostMessage. DocTest::Sent relies on it to separate the
    // document's own statuses from those the worker posts.
    bool sent;
};

// Records every posted and sent message with the status slot's text at that moment; a trigger
// may act on a status (from the worker thread) to cancel at a chosen point.
class Recorder {
public:
    // s_self is set before the functions are exchanged, because Post and Send use it without a
    // test for null. There is one slot, so two recorders must not live at the same time.
    Recorder() {
        s_self = this;
        m_prevPost = SetPostMessageImpl(&Post);
        m_prevSend = SetSendMessageImpl(&Send);
    }
    // The former functions go back first and s_self is cleared last, so a message that comes after
    // the exchange no longer looks for a recorder.
    ~Recorder() {
        SetPostMessageImpl(m_prevPost);
        SetSendMessageImpl(m_prevSend);
        s_self = nullptr;
    }
    // Runs on whichever thread sends the status. No lock guards the function object itself, so set
    // it before the update starts.
    std::function<void(const std::string&)> onStatus;

    // Hands out a copy made under the lock, so callers can walk it while the worker goes on adding
    // messages.
    std::vector<Posted> All() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_all;
    }
    // Keeps the order of arrival and mixes posted and sent statuses, for all windows.
    std::vector<std::string> Statuses() {
        std::vector<std::string> v;
        for (const Posted& p : All())
            if (p.msg == UM_STATUS_TEXT) v.push_back(p.status);
        return v;
    }
    // Counts posted and sent messages alike.
    int Count(HWND h, UINT msg) {
        int n = 0;
        for (const Posted& p : All())
            if (p.hWnd == h && p.msg == msg) ++n;
        return n;
    }
    /// Waits (at most 60 s) until the worker has posted its last message; which one it was.
    UINT WaitForEnd() {
        // The end is polled from the list, as the recorder swallows the messages and no message
        // loop runs. The steady clock keeps the limit true when the system time is changed.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            // The first end message in the list wins. A recorder that has already seen one update
            // would report that old end at once, so each update waited for needs a recorder of its
            // own.
            for (const Posted& p : All())
                if (p.msg == UM_STATIONS_BUILT || p.msg == UM_STATIONS_FAILED) return p.msg;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // ADD_FAILURE marks the test as failed and goes on; FAIL() cannot be used in a function
        // that returns a value.
        ADD_FAILURE() << "the worker did not finish";
        return 0;
    }

private:
    // Static, since the exchanged function pointers carry no object; s_self leads back to the
    // recorder.
    static BOOL Post(HWND h, UINT msg, WPARAM, LPARAM l) { return s_self->Record(h, msg, l, false); }
    static LRESULT Send(HWND h, UINT msg, WPARAM, LPARAM l) { return s_self->Record(h, msg, l, true); }
    BOOL Record(HWND h, UINT msg, LPARAM l, bool sent) {
        // The text is fetched now, while the message is being recorded, because the next status
        // replaces it in the application. Without an application object it stays empty.
        CString status;
        if (msg == UM_STATUS_TEXT)
            if (CKorvoApp* app = GetKorvoApp()) app->GetStatusText(status);
        {
            // The lock ends with this block, before onStatus runs. The mutex is not recursive, so
            // a callback that asked for All() or Count() under the lock would hang.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_all.push_back({h, msg, l, status.ToUtf8(), sent});
        }
        // Called after the entry is stored and before the sender goes on. A cancel made here is
        // therefore set before the worker's next step, and the status that triggered it is already
        // in the list.
        if (msg == UM_STATUS_TEXT && onStatus) onStatus(status.ToUtf8());
        return TRUE;
    }
    static inline Recorder* s_self = nullptr;
    std::mutex m_mutex;
    std::vector<Posted> m_all;
    PostMessageFn m_prevPost;
    SendMessageFn m_prevSend;
};

// Gives each test the local server, the list files the index steps load, and a data folder. It
// needs no document.
class WorkerTest : public nettest::NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        InstallTestCertificateAsBundle();
        // The country and language lists are looked up in the program folder; without them the
        // index steps end with "Loading countries failed." or "Loading languages failed."
        for (const char* name : {"RadioBrowse_CC.txt", "RadioBrowse_LC.txt"})
            fs::copy_file(fs::path(KORVO_DATA_DIR) / name, m_prog / name);
        m_data = m_dir / "data";
        fs::create_directories(m_data);
        // No pause between statuses, so that the tests do not wait. The setting outlives the
        // fixture, which is why TearDown sets it to 250 again.
        SetStatusPause(0);
    }
    void TearDown() override {
        SetStatusPause(250);
        NetFixture::TearDown();
    }
    /// Runs the worker on this thread; TRUE when it posted UM_STATIONS_BUILT.
    bool RunWorker(CRadioBrowseDb& work, const std::string& url, CEvent& cancel) {
        // The parameter block holds only pointers to these locals. That is enough here because the
        // thread function is called directly and returns before they go.
        CString results = W(m_data / "results.txt");
        CString stations = W(url);
        RB_THREAD_PARAM p;
        p.hMainWnd = kMain;
        p.hDlgWnd = kDlg;
        p.pCancelEvent = &cancel;
        p.pResultsPath = &results;
        p.pStationsUrl = &stations;
        p.pWorkDb = &work;
        // Called as a plain function, so all its messages are recorded once it returns and
        // WaitForEnd is not needed. An exit code of 0 means success.
        return RbUpdateThreadProc(&p) == 0;
    }
    // Holds the downloaded results.txt and, in the document tests, RadioBrowse.dat.
    fs::path m_data;
};

// In the order in which the index steps run. The failure test takes the first few of them as the
// statuses expected before a given step fails.
const std::vector<std::string> kIndexStatuses = {
    "Loading countries.", "Setting country codes.", "Building tag list.", "Building states list.", "Loading languages.",
};
}  // namespace

// The whole successful run. The status list is compared in full, so an extra, missing or reordered
// status fails the test as well.
TEST_F(WorkerTest, BuildsThePlausibleDatabaseWithStatusesAndProgress) {
    WriteFile(m_root / "xml" / "stations", PlausibleList());
    Recorder rec;
    CEvent cancel;
    CRadioBrowseDb work;
    ASSERT_TRUE(RunWorker(work, Https().Url("/xml/stations"), cancel));
    std::vector<std::string> expected = {"Getting Radio Browser station data from RB server.\r\nPlease wait.",
                                         "Connecting to Radio Browser server.",
                                         "Downloading Radio Browser data.\r\nPlease wait.",
                                         "Download complete.",
                                         "Proccessing Radio Browser station data.\r\nPlease wait.",
                                         "20000 stations proccessed."};
    expected.insert(expected.end(), kIndexStatuses.begin(), kIndexStatuses.end());
    EXPECT_EQ(rec.Statuses(), expected);
    EXPECT_EQ(rec.Count(kMain, UM_STATIONS_BUILT), 1);
    EXPECT_EQ(work.m_stations.GetSize(), 20000);
    // The ampersand and the accented letter (C3 A9 in UTF-8) must come through download and scan
    // unchanged.
    EXPECT_EQ(U(work.m_stations[7].m_strName), "Station 7 & Caf\xC3\xA9");
    EXPECT_EQ(U(work.m_stations[7].m_strLanguage), "de");  // the name became the code
    EXPECT_EQ(work.m_tags.GetSize(), 80);
    EXPECT_EQ(work.m_states.GetSize(), 2000 * 1);
    // Countries and languages come from the list files, so only a lower bound is asked; the lists
    // may grow without breaking the test.
    EXPECT_GE(work.m_countries.GetSize(), 200);
    EXPECT_GE(work.m_languages.GetSize(), 100);

    // The bar: 0..40 for the download (MiB), 0..40 for the scan (thousands of stations), 0..5 for the steps.
    std::vector<std::string> bar;
    // Ranges and positions go into one list, a range marked with R, so that their order can be
    // checked too: "R40", "0" and so on.
    for (const Posted& p : rec.All()) {
        if (p.msg == UM_PROGRESS_RANGE) bar.push_back("R" + std::to_string(p.lParam));
        if (p.msg == UM_PROGRESS_POS) bar.push_back(std::to_string(p.lParam));
    }
    ASSERT_GE(bar.size(), 2u);
    EXPECT_EQ(bar[0], "R40");
    EXPECT_EQ(bar[1], "0");
    // The search starts behind the first entry, which is the download's own R40, and so finds the
    // R40 that opens the scan. The download positions between the two are not compared.
    auto scan = std::find(bar.begin() + 1, bar.end(), "R40");
    ASSERT_NE(scan, bar.end());
    std::vector<std::string> want = {"R40"};
    // 20000 stations at one step per thousand give the positions 0 to 20, that is 21 entries,
    // although the range goes up to 40.
    for (int k = 0; k <= 20; ++k) want.push_back(std::to_string(k));
    for (const char* b : {"R5", "0", "1", "2", "3", "4", "5"}) want.push_back(b);
    EXPECT_EQ(std::vector<std::string>(scan, bar.end()), want);
}

// One recorder serves both transfers, so the statuses add up and the second block looks only at
// the last two.
TEST_F(WorkerTest, DownloadFailures) {
    Recorder rec;
    CEvent cancel;
    {
        // Nobody listens on the port of a server that has ended.
        int port;
        {
            // The server ends with the inner block; only its port number is kept for the address
            // below.
            nettest::TestServer gone(m_root, m_cert, m_key);
            port = gone.Port();
        }
        CRadioBrowseDb work;
        EXPECT_FALSE(RunWorker(work, "https://127.0.0.1:" + std::to_string(port) + "/xml/stations", cancel));
        std::vector<std::string> st = rec.Statuses();
        // Stops the test here if the list is short, as the next line indexes two from the end.
        ASSERT_GE(st.size(), 3u);
        // rfind with position 0 asks whether the text starts with this. The rest describes the
        // connection error and is left open, but it is printed when the check fails.
        EXPECT_EQ(st[st.size() - 2].rfind("Download Failed: Error ", 0), 0u) << st[st.size() - 2];
        EXPECT_EQ(st.back(), "Building Stations failed.");
        EXPECT_EQ(rec.Count(kMain, UM_STATIONS_FAILED), 1);
    }
    {
        // An error page is no station list: its status is said, the page is not scanned.
        CRadioBrowseDb work;
        EXPECT_FALSE(RunWorker(work, Https().Url("/xml/missing"), cancel));
        std::vector<std::string> st = rec.Statuses();
        EXPECT_EQ(st[st.size() - 2], "Download Failed: Error HTTP error 404");
        EXPECT_EQ(st.back(), "Building Stations failed.");
    }
    {
        // Called directly with a null fourth argument. The refusal comes back in err as a
        // parameter error, and the address is not a real one.
        CRadioBrowseDb work;
        CString err;
        EXPECT_FALSE(work.BuildRadioBrowserThread(u"https://x", W(m_data / "r.txt"), &err, nullptr, kDlg, &cancel));
        EXPECT_EQ(U(err), "CRadioBrowseDb::BuildRadioBrowserThread param errors.");
    }
}

// A cancel ends like a failure: the worker returns nonzero and posts UM_STATIONS_FAILED once. Only
// the statuses tell where it was cancelled.
TEST_F(WorkerTest, EachCancelPointEndsTheUpdate) {
    WriteFile(m_root / "xml" / "stations", PlausibleList());
    // The tail holds just the last statuses, since those before it are covered by the full run. A
    // cancel between index steps ends with "Canceling Update." and has no "Building Stations
    // failed." after it.
    struct Row {
        const char* name;
        const char* path;
        std::string trigger;  // cancel when this status is posted ("" = before the start)
        std::vector<std::string> tail;
    } rows[] = {
        {"before the download", "/xml/stations", "", {"Canceling download.", "Building Stations failed."}},
        {"during the download",
         "/slow",
         "Downloading Radio Browser data.\r\nPlease wait.",
         {"Canceling download.", "Download canceled by user.", "Building Stations failed."}},
        {"during the scan",
         "/xml/stations",
         "Proccessing Radio Browser station data.\r\nPlease wait.",
         {"Canceling Update.", "Building Stations failed."}},
        {"between index steps", "/xml/stations", "Building tag list.", {"Building tag list.", "Canceling Update."}},
    };
    // Recorder, event and database are new for each row, so a set event or old statuses cannot
    // reach the next one.
    for (const Row& r : rows) {
        Recorder rec;
        CEvent cancel;
        // An empty trigger stands for a cancel that is already set when the worker begins.
        if (r.trigger.empty()) cancel.SetEvent();
        rec.onStatus = [&](const std::string& s) {
            if (s == r.trigger) cancel.SetEvent();
        };
        CRadioBrowseDb work;
        EXPECT_FALSE(RunWorker(work, Https().Url(r.path), cancel)) << r.name;
        std::vector<std::string> st = rec.Statuses();
        // Without this the iterator below could be moved to before the start of the list.
        ASSERT_GE(st.size(), r.tail.size()) << r.name;
        // Compares as many statuses as the row names: for the download cancelled under way, the
        // last three.
        EXPECT_EQ(std::vector<std::string>(st.end() - static_cast<long>(r.tail.size()), st.end()), r.tail) << r.name;
        EXPECT_EQ(rec.Count(kMain, UM_STATIONS_FAILED), 1) << r.name;
    }
}

// Calls BuildIndexes on hand-made stations, with neither worker nor download. Each row spoils one
// thing, so that the steps before it pass and exactly that step fails.
TEST_F(WorkerTest, EachIndexStepFailureAndThePlausibilityCheck) {
    // Adds n equal stations, so the single tag "t" occurs n times: 79 is one too few for the tag
    // step and 80 is just enough.
    auto fill = [](CRadioBrowseDb& db, int n, const char* cc, const char* state) {
        for (int i = 0; i < n; ++i) {
            CStation st;
            st.m_strName = u"s";
            st.m_strUrl = u"u";
            st.m_strCountryCode = W(cc);
            st.m_strState = W(state);
            st.m_strTags = u"t";
            db.m_stations.Add(st);
        }
    };
    // The last two rows both expect five index statuses, because the plausibility check comes
    // after the language step and posts no status of its own.
    struct Row {
        const char* name;
        const char* removeList;
        int n;
        const char *cc, *state;
        std::string failure;
        size_t statusesBefore;  // index statuses posted up to the failure
    } rows[] = {
        {"no country list", "RadioBrowse_CC.txt", 80, "DE", "B", "Loading countries failed.", 1},
        {"no used country", nullptr, 80, "XX", "B", "Setting country codes used failed.", 2},
        {"no tag reaches 80", nullptr, 79, "DE", "B", "Building tags failed.", 3},
        {"no state", nullptr, 80, "DE", "", "Building states failed.", 4},
        {"no language list", "RadioBrowse_LC.txt", 80, "DE", "B", "Loading languages failed.", 5},
        {"too small to be real", nullptr, 80, "DE", "B", "Radio Browser data appears corrupt - update failed.", 5},
    };
    for (const Row& r : rows) {
        // Puts back a list that an earlier row removed. Overwriting must be allowed, as the other
        // list is still there and copy_file would otherwise fail on it.
        for (const char* name : {"RadioBrowse_CC.txt", "RadioBrowse_LC.txt"})
            fs::copy_file(fs::path(KORVO_DATA_DIR) / name, m_prog / name, fs::copy_options::overwrite_existing);
        if (r.removeList) fs::remove(m_prog / r.removeList);
        Recorder rec;
        CRadioBrowseDb db;
        db.m_hNotifyWnd = kDlg;
        fill(db, r.n, r.cc, r.state);
        CString err;
        // TRUE turns the plausibility check on. The other rows fail before they get that far.
        EXPECT_FALSE(db.BuildIndexes(&err, TRUE)) << r.name;
        EXPECT_EQ(U(err), r.failure) << r.name;
        // The row "no state", for example, expects "80 stations proccessed.", the first four index
        // statuses and then "Building states failed." The failure text is thus both the last
        // status and the content of err.
        std::vector<std::string> expected = {std::to_string(r.n) + " stations proccessed."};
        expected.insert(expected.end(), kIndexStatuses.begin(),
                        kIndexStatuses.begin() + static_cast<long>(r.statusesBefore));
        expected.push_back(r.failure);
        EXPECT_EQ(rec.Statuses(), expected) << r.name;
    }
    // Without the check the same small database is accepted.
    fs::copy_file(fs::path(KORVO_DATA_DIR) / "RadioBrowse_LC.txt", m_prog / "RadioBrowse_LC.txt",
                  fs::copy_options::overwrite_existing);
    // The same 80 stations as in the last row, with only the flag changed, so the refusal there
    // came from the check alone. No recorder is needed, as just the result counts.
    CRadioBrowseDb db;
    fill(db, 80, "DE", "B");
    CString err;
    EXPECT_TRUE(db.BuildIndexes(&err, FALSE));
}

namespace {
// A document in the test's program folder, with a main window and its data folder.
class DocTest : public WorkerTest {
protected:
    void SetUp() override {
        WorkerTest::SetUp();
        // StartRbUpdate begins no thread while the application has no main window.
        m_app->m_hMainWnd = kMain;
        m_doc = std::make_unique<CKorvoDoc>();
        m_doc->m_strDataFolder = W(m_data);
    }
    // The document goes first, while the application and the folders it was given still exist.
    void TearDown() override {
        m_doc.reset();
        WorkerTest::TearDown();
    }
    // The frame's part: wait for the worker's last message and hand it to the document.
    UINT Finish(Recorder& rec) {
        // The handlers run here on the test's thread, not on the worker's. They also clear the
        // document's thread handle, so a test that starts an update must call this before it ends.
        UINT end = rec.WaitForEnd();
        if (end == UM_STATIONS_BUILT) m_doc->OnRbUpdateSucceeded();
        if (end == UM_STATIONS_FAILED) m_doc->OnRbUpdateFailed();
        return end;
    }
    // The statuses the document itself reports; the worker's are posted and so left out.
    std::vector<std::string> Sent(Recorder& rec) {
        std::vector<std::string> v;
        for (const Posted& p : rec.All())
            if (p.sent && p.msg == UM_STATUS_TEXT) v.push_back(p.status);
        return v;
    }
    std::unique_ptr<CKorvoDoc> m_doc;
};
}  // namespace

TEST_F(DocTest, SuccessfulUpdateReplacesAndSavesTheLiveDatabase) {
    WriteFile(m_root / "xml" / "stations", PlausibleList());
    // With the server already set, no discovery is needed. The document adds the path of the
    // station list itself.
    m_doc->m_strRbServerUrl = W(Https().Url(""));
    Recorder rec;
    m_doc->StartRbUpdate(kDlg);
    ASSERT_NE(m_doc->m_hRbThread, nullptr);
    // The counts of one for UM_UPDATE_FINISHED and UM_STATIONS_BUILT below show that no second
    // worker ran.
    m_doc->StartRbUpdate(kDlg);  // a second start while one runs does nothing
    EXPECT_EQ(Finish(rec), static_cast<UINT>(UM_STATIONS_BUILT));
    EXPECT_EQ(Sent(rec),
              (std::vector<std::string>{"Copying Radio Browser data.", "Radio Station Database update successfull."}));
    EXPECT_EQ(rec.Count(kDlg, UM_UPDATE_FINISHED), 1);
    EXPECT_EQ(rec.Count(kMain, UM_STATIONS_BUILT), 1);
    EXPECT_EQ(m_doc->m_rbDb.m_stations.GetSize(), 20000);
    // After success the stations are in the live database and the work database is empty again,
    // ready for the next update.
    EXPECT_TRUE(m_doc->m_rbWorkDb.m_stations.IsEmpty());
    EXPECT_EQ(m_doc->m_hRbThread, nullptr);
    EXPECT_EQ(m_doc->m_hRbUpdateDlg, nullptr);
    // The full address of the list is dropped after the update, while the chosen server is kept
    // for the next one.
    EXPECT_TRUE(m_doc->m_strRbStationsUrl.IsEmpty());
    EXPECT_FALSE(m_doc->m_strRbServerUrl.IsEmpty());

    // A second document reads the file back, which shows that the stations were written to disk
    // and not just held in memory.
    CKorvoDoc other;
    CMessageBoxRecorder boxes;
    ASSERT_TRUE(other.LoadRadioBrowseData(W(m_data / "RadioBrowse.dat")));
    EXPECT_EQ(other.m_rbDb.m_stations.GetSize(), 20000);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(DocTest, FailedUpdateLeavesTheLiveDatabaseAndKeepsTheServer) {
    CStation kept;
    kept.m_strName = u"kept";
    // One known station and a file with known bytes stand for the old data. Both are checked at
    // the end, after three updates that did not succeed.
    m_doc->m_rbDb.m_stations.Add(kept);
    WriteFile(m_data / "RadioBrowse.dat", "old");
    WriteFile(m_root / "xml" / "stations", PlausibleList(100));  // too few: not plausible
    CString server = W(Https().Url(""));
    {
        // A new recorder for each update, because WaitForEnd stops at the first end message it
        // finds.
        Recorder rec;
        m_doc->m_strRbServerUrl = server;
        m_doc->StartRbUpdate(kDlg);
        EXPECT_EQ(Finish(rec), static_cast<UINT>(UM_STATIONS_FAILED));
        EXPECT_EQ(Sent(rec), (std::vector<std::string>{"Radio Database Update failed."}));
        EXPECT_EQ(rec.Count(kDlg, UM_UPDATE_FINISHED), 1);
        EXPECT_EQ(m_doc->m_strRbServerUrl, server);  // the mirror answered: keep it
    }
    {
        // The question mark in the address turns the path the document appends into a query, so
        // the request still reaches /slow.
        Recorder rec;
        // The endless answer, so that the cancel meets the transfer under way.
        m_doc->m_strRbServerUrl = W(Https().Url("/slow?"));
        // This runs on the worker's thread, in the middle of its status message. CancelRbUpdate
        // must therefore not wait for the worker to end, or both would hang.
        rec.onStatus = [&](const std::string& s) {
            if (s == "Downloading Radio Browser data.\r\nPlease wait.") m_doc->CancelRbUpdate();
        };
        m_doc->StartRbUpdate(kDlg);
        EXPECT_EQ(Finish(rec), static_cast<UINT>(UM_STATIONS_FAILED));
    }
    {
        // The chosen server stays after a cancelled download: a second start asks it again.
        Recorder rec;
        // A copy, so that the later comparison is with the value from before the second start.
        const CString slow = m_doc->m_strRbServerUrl;
        EXPECT_FALSE(slow.IsEmpty());
        rec.onStatus = [&](const std::string& s) {
            if (s == "Downloading Radio Browser data.\r\nPlease wait.") m_doc->CancelRbUpdate();
        };
        m_doc->StartRbUpdate(kDlg);
        EXPECT_EQ(Finish(rec), static_cast<UINT>(UM_STATIONS_FAILED));
        EXPECT_EQ(m_doc->m_strRbServerUrl, slow);
        const std::vector<std::string> st = rec.Statuses();
        // Reaching this status shows that the second start got as far as the transfer with the
        // kept server.
        EXPECT_NE(std::find(st.begin(), st.end(), "Download canceled by user."), st.end());
    }
    EXPECT_EQ(m_doc->m_rbDb.m_stations.GetSize(), 1);
    EXPECT_EQ(ReadFile(m_data / "RadioBrowse.dat"), "old");
    EXPECT_TRUE(m_doc->m_rbWorkDb.m_stations.IsEmpty());
    EXPECT_EQ(m_doc->m_hRbThread, nullptr);
}

TEST_F(DocTest, WithoutAMainWindowNothingStartsAndCancelRestoresTheDialog) {
    // Undoes what SetUp set, so that only the missing main window keeps the update from starting.
    m_app->m_hMainWnd = nullptr;
    Recorder rec;
    m_doc->StartRbUpdate(nullptr);  // no dialog: nothing at all
    EXPECT_EQ(m_doc->m_hRbUpdateDlg, nullptr);
    m_doc->StartRbUpdate(kDlg);
    EXPECT_EQ(m_doc->m_hRbThread, nullptr);
    // No worker runs that could report an end, so the cancel itself must tell the dialog that the
    // update is over.
    m_doc->CancelRbUpdate();
    EXPECT_EQ(rec.Count(kDlg, UM_UPDATE_FINISHED), 1);
}

TEST_F(DocTest, ServerChoiceAndTheDiscoveryMessages) {
    // The mirror names of the answer are "127." + the API domain: the local server itself.
    std::string domain = "0.0.1:" + std::to_string(Https().Port());
    WriteFile(m_root / "json" / "servers", "[{\"name\":\"127." + domain + "\"},{\"name\":\"127." + domain + "\"}]\n");
    // Sends the discovery request to the local server, where the file json/servers answers it.
    CKorvoSettings::Instance().Set(kSettingRbEntryUrl, W(Https().Url("")));
    CKorvoSettings::Instance().Set(kSettingRbApiDomain, W(domain));
    CMessageBoxRecorder boxes;
    ASSERT_TRUE(m_doc->ChooseRbServer());
    EXPECT_EQ(U(m_doc->m_strRbServerUrl), "https://127." + domain);
    EXPECT_TRUE(boxes.Boxes().empty());
    // With the list gone a new request would end in a 404, so success on the next line can only
    // come from the address already held.
    fs::remove(m_root / "json" / "servers");
    EXPECT_TRUE(m_doc->ChooseRbServer());  // chosen once: the entry server is not asked again

    // An empty address makes the document ask the entry server again.
    m_doc->m_strRbServerUrl.Empty();
    EXPECT_FALSE(m_doc->ChooseRbServer());  // a 404 page is no server list
    // Over 2048 bytes: refused while it arrives, with the list's own answer alone.
    WriteFile(m_root / "json" / "servers", std::string(2049, ' '));
    // 2049 bytes is one more than is accepted; the far longer list below gets the same message.
    EXPECT_FALSE(m_doc->ChooseRbServer());
    WriteFile(m_root / "json" / "servers", std::string(100000, ' '));
    EXPECT_FALSE(m_doc->ChooseRbServer());
    const std::string tooLong =
        "CRadioBrowseDb GetServers - file " + (m_data / "results.txt").string() + " is too long.\n";
    // Names under .invalid never resolve, so the lookup fails with or without a network.
    CKorvoSettings::Instance().Set(kSettingRbEntryUrl, u"https://no-such-host.invalid");
    EXPECT_FALSE(m_doc->ChooseRbServer());
    // One message for each failed choice, in order: the 404, the two long lists and the unknown
    // host. The two successful calls added none.
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{
                  "Could not connect to Radio Browser server: Download Failed: Error HTTP error 404", tooLong, tooLong,
                  "Radio Browser server not available - are you connected to the internet?"}));
    EXPECT_TRUE(m_doc->m_strRbServerUrl.IsEmpty());
}

TEST_F(DocTest, LoadingTheStationFile) {
    CMessageBoxRecorder boxes;
    // An empty file is refused without a message, unlike the damaged files below.
    WriteFile(m_data / "empty.dat", "");
    EXPECT_FALSE(m_doc->LoadRadioBrowseData(W(m_data / "empty.dat")));
    EXPECT_TRUE(boxes.Boxes().empty());
    // The length is given because the text holds zero bytes. The bytes are a little-endian 2, and
    // the schema number that is accepted is 1, as in the next file.
    WriteFile(m_data / "v2.dat", std::string("\x02\0\0\0", 4));
    EXPECT_FALSE(m_doc->LoadRadioBrowseData(W(m_data / "v2.dat")));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(U(boxes.Boxes()[0].strText), "RB data wrong schema.");
    EXPECT_EQ(U(boxes.Boxes()[0].strCaption), "Korvo Application");
    EXPECT_EQ(boxes.Boxes()[0].nType, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    // The right schema number followed by only two more bytes, so the next read runs past the end
    // of the file.
    WriteFile(m_data / "cut.dat", std::string("\x01\0\0\0\x05\0", 6));
    EXPECT_FALSE(m_doc->LoadRadioBrowseData(W(m_data / "cut.dat")));
    EXPECT_FALSE(m_doc->LoadRadioBrowseData(W(m_data / "none.dat")));
    EXPECT_EQ(boxes.Texts()[1], "An attempt was made to access " + (m_data / "cut.dat").string() + " past its end.");
    EXPECT_EQ(boxes.Texts()[2], (m_data / "none.dat").string() + " was not found.");
    // A save that fails shows the file's message.
    m_doc->m_strDataFolder = W(m_data / "missing" / "folder");
    EXPECT_FALSE(m_doc->SaveRadioBrowseData());
    // Wrong schema, cut file, missing file and failed save make four; the empty file added none.
    EXPECT_EQ(boxes.Boxes().size(), 4u);
}

TEST_F(DocTest, ImportingResultsAsAudioStreams) {
    for (const char* name : {"!!Playlist: One", "Two", "Three"}) {
        CStation s;
        s.m_strName = W(name);
        s.m_strUrl = W(std::string("https://r/") + name);
        m_doc->m_rbDb.m_results.Add(s);
    }
    // Imports nothing and leaves the results in place, as the next call still finds them.
    EXPECT_EQ(m_doc->ImportSearchResults(u"", 0), 0);
    // Takes the first two of the three results. "Three" is not imported and goes when the search
    // is reset.
    EXPECT_EQ(m_doc->ImportSearchResults(u"Radio", 2), 2);
    EXPECT_TRUE(m_doc->m_rbDb.m_results.IsEmpty());  // the search is reset
    EXPECT_EQ(m_doc->m_bModified, 1);
    EXPECT_EQ(m_doc->ImportSearchResults(u"Radio", 0), 0);  // nothing left to import
    const CTopic& t = m_doc->m_CurrentTopic;
    // The items are indexed below, so the test stops here if the count is wrong.
    ASSERT_EQ(t.m_Media.GetSize(), 2);
    EXPECT_EQ(U(t.m_Media[0].m_strName), "!!Playlist: One");
    EXPECT_EQ(t.m_Media[0].m_nType, MT_AUDU);
    EXPECT_EQ(U(t.m_Media[1].m_strUrl), "https://r/Two");
    // The name given to the import becomes the topic of each item checked here.
    EXPECT_EQ(U(t.m_Media[1].m_TopicNames[0]), "Radio");
    EXPECT_EQ(t.m_Media[1].m_bFavorite, 0);
}
