// Stream checks against local servers: alive (plain and ICY audio, playlists), dead (refused,
// HTTP errors, pages, silence), moved (permanent redirect chains), the worker pool and the store.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "NetFixture.h"
#include "net/Curlinet.h"
#include "net/StreamCheck.h"
#include "net/StreamStore.h"
#include "platform/core/Settings.h"

using namespace nettest;

namespace {
// A port on 127.0.0.1 nobody listens on.
int ClosedPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port asks the kernel for any free one at bind, and getsockname below reads back
    // which it picked.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    // The socket is closed by now and never listened, so a connection to this port is refused at
    // once, which the "refused" case needs. The port is stored in network byte order.
    return ntohs(a.sin_port);
}

// Percent-encodes a URL so it can travel as the value of another URL's query. "/moved?to=/audio"
// becomes "/moved%3Fto%3D/audio", which keeps the inner question mark and equals sign from being
// read as part of the outer query.
std::string Enc(const std::string& s) {
    std::string out;
    // Unsigned, because isalnum is undefined for negative values and %02X would print a negative
    // char with its sign extended.
    for (unsigned char c : s) {
        if (isalnum(c) || c == '/' || c == '.' || c == '-') {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the terminating zero.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

class StreamCheckTest : public NetFixture {};

// One table for the verdicts: each URL is paired with the expected state and one text, which is
// empty for a live stream. All URLs go through CheckAll in one batch.
TEST_F(StreamCheckTest, StatesAndCauses) {
    TestServer& http = Http();
    const std::string audio = http.Url("/audio");
    struct Case {
        std::string url;
        StreamState state;
        std::string detail;  // the cause, or the target of a move
    } cases[] = {
        {audio, StreamState::alive, ""},
        {http.Url("/icy"), StreamState::alive, ""},
        {http.Url("/agent"), StreamState::alive, ""},  // the program names itself Korvo/VERSION
        {http.Url("/octet"), StreamState::alive, ""},
        {http.Url("/redirect?to=/audio"), StreamState::alive, ""},  // temporary: the item stays
        {http.Url("/list.m3u?to=") + Enc(audio), StreamState::alive, ""},
        {http.Url("/list.pls?to=/audio"), StreamState::alive, ""},  // a relative entry
        {http.Url("/mlist?to=") + Enc(http.Url("/status/404")), StreamState::dead, "HTTP 404"},
        {http.Url("/list.m3u?to=") + Enc(http.Url("/moved?to=/audio")), StreamState::alive, ""},
        {http.Url("/status/404"), StreamState::dead, "HTTP 404"},
        {http.Url("/status/503"), StreamState::dead, "HTTP 503"},
        {http.Url("/page"), StreamState::dead, "not audio"},
        {http.Url("/bytes/10"), StreamState::dead, "not audio"},
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x", StreamState::dead, "refused"},
        {http.Url("/moved?to=/audio"), StreamState::moved, audio},
        {http.Url("/moved308?to=") + Enc("/moved?to=/audio"), StreamState::moved, audio},
        // the move ends where a temporary redirect starts
        {http.Url("/moved?to=") + Enc("/redirect?to=/audio"), StreamState::moved, http.Url("/redirect?to=/audio")},
        {http.Url("/redirect?to=") + Enc("/moved?to=/audio"), StreamState::alive, ""},
        {http.Url("/moved?to=/page"), StreamState::dead, "not audio"},
        {http.Url("/moved?to=/status/404"), StreamState::dead, "HTTP 404"},
        {http.Url("/loop"), StreamState::dead, "too many redirects"},
        {"rtsp://127.0.0.1/x", StreamState::unknown, "not checked"},
    };
    std::vector<CString> urls;
    for (const Case& c : cases) urls.push_back(CString::FromUtf8(c.url));
    std::vector<StreamCheckResult> results = CStreamChecker::CheckAll(urls);
    // Results are matched to URLs by index, so CheckAll has to keep the order of its input
    // whatever order the checks finish in.
    for (size_t i = 0; i < urls.size(); ++i) {
        const StreamCheckResult& r = results[i];
        // Comparing the state words instead of the enum values makes a failure readable, and the
        // std::string makes it a comparison of content.
        EXPECT_EQ(StreamStateWord(r.state), std::string(StreamStateWord(cases[i].state))) << cases[i].url;
        std::string detail = (r.state == StreamState::moved ? r.strTarget : r.strCause).ToUtf8();
        EXPECT_EQ(detail, cases[i].detail) << cases[i].url;
    }
}

// The server accepts the request and then sends nothing, so only the low speed limit can end the
// check. With the limit at one second, ten seconds leave room for a slow machine and still show
// that the setting is used.
TEST_F(StreamCheckTest, SilentServerTimesOutWithinTheSetting) {
    CKorvoSettings::Instance().Set("net_low_speed_time", u"1");
    auto start = std::chrono::steady_clock::now();
    StreamCheckResult r = CheckStream(CString::FromUtf8(Http().Url("/silent")));
    EXPECT_EQ(r.state, StreamState::dead);
    EXPECT_EQ(r.strCause.ToUtf8(), "timed out");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(StreamCheckTest, AtMostFourAtOnceAndEveryItemAnswered) {
    TestServer& http = Http();
    std::vector<CString> urls(12, CString::FromUtf8(http.Url("/hold")));
    // Atomic, so the counts hold whichever thread runs the callbacks. They are read only after
    // Join.
    std::atomic<int> answered{0};
    std::atomic<bool> done{false};
    CStreamChecker checker;
    ASSERT_TRUE(checker.Start(
        urls,
        [&](int, const StreamCheckResult& r) {
            if (r.state == StreamState::alive) ++answered;
        },
        [&](bool canceled) { done = !canceled; }));
    // The twelve held requests are still under way here. The refused call must leave the first run
    // alone, which the count of 12 below confirms.
    EXPECT_FALSE(checker.Start(urls, nullptr));  // one run at a time
    checker.Join();
    EXPECT_EQ(answered.load(), 12);
    EXPECT_TRUE(done.load());
    // the server's own count of requests open at once
    fs::path out = m_dir / "maxheld";
    CCurlinet net;
    ASSERT_TRUE(net.GetInternetData(CString::FromUtf8(http.Url("/maxheld")), CString::FromUtf8(out.string()), nullptr));
    // Exactly 4 checks both sides: a higher number would break the limit, a lower one would mean
    // that the pool never filled.
    EXPECT_EQ(ReadFile(out), "4");
}

TEST_F(StreamCheckTest, CancelStopsSilentChecks) {
    // A minute is far longer than the test waits, so no check can time out by itself and only
    // Cancel can end the run.
    CKorvoSettings::Instance().Set("net_low_speed_time", u"60");
    std::vector<CString> urls(20, CString::FromUtf8(Http().Url("/silent")));
    std::atomic<int> results{0};
    // Stays -1 until the final callback runs, so a callback that never came is told apart from a
    // run that ended uncanceled (0).
    std::atomic<int> canceled{-1};
    CStreamChecker checker;
    checker.Start(
        urls, [&](int, const StreamCheckResult&) { ++results; }, [&](bool c) { canceled = c ? 1 : 0; });
    // Gives the workers time to open their requests, so that Cancel interrupts transfers and not
    // just a waiting list.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(checker.IsRunning());
    checker.Cancel();
    checker.Join();
    EXPECT_EQ(canceled.load(), 1);
    EXPECT_EQ(results.load(), 0);  // a canceled check is no verdict
}

TEST_F(StreamCheckTest, StoreKeepsChecksAndSurvivesDamage) {
    fs::path file = m_dir / "data" / "Korvo" / "streams.json";
    const CString path = CString::FromUtf8(file.string());
    {
        CStreamStore store(path);
        store.Load();
        EXPECT_EQ(store.GetCount(), 0);
        // The quotes must be escaped in the JSON, and the accented letter must come back as the
        // UTF-8 bytes C3 A9.
        StreamCheckResult moved{StreamState::moved, CString(), u"http://new/\"q\"\u00e9"};
        StreamCheckResult dead{StreamState::dead, u"HTTP 404", CString()};
        store.Record(u"http://a/1", moved, 1767225600);
        store.Record(u"http://b/2", dead, 1767225601);
        store.Record(u"http://c/3", StreamCheckResult{}, 1767225602);  // canceled: nothing to keep
        ASSERT_TRUE(store.Save());
    }
    // A second store on the same path has nothing in memory, so what it finds can only come from
    // the saved file.
    CStreamStore again(path);
    again.Load();
    ASSERT_EQ(again.GetCount(), 2);
    const StreamRecord* a = again.Find(u"http://a/1");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->state, StreamState::moved);
    EXPECT_EQ(a->strTarget.ToUtf8(), "http://new/\"q\"\xC3\xA9");
    EXPECT_EQ(a->checked, 1767225600);
    EXPECT_EQ(again.Find(u"http://b/2")->strCause.ToUtf8(), "HTTP 404");
    // Times are kept as seconds since 1970 and written as UTC text: 1767225600 is 20454 whole
    // days, hence midnight.
    EXPECT_NE(ReadFile(file).find("\"checked\": \"2026-01-01T00:00:00Z\""), std::string::npos);

    // Three kinds of damage: JSON cut off in the middle, text that is no JSON, and well-formed
    // JSON whose date cannot be read. Each must give an empty store.
    for (const char* damaged : {"{\"streams\": [{\"url\": \"x\"", "not json",
                                "{\"streams\": [{\"url\": \"x\", "
                                "\"state\": \"alive\", \"checked\": \"yesterday\"}]}"}) {
        WriteFile(file, damaged);
        CStreamStore broken(path);
        CString kept;
        // Load hands back the path under which the damaged content was kept, and the content must
        // be there unchanged.
        broken.Load(&kept);
        EXPECT_EQ(broken.GetCount(), 0) << damaged;
        ASSERT_FALSE(kept.IsEmpty()) << damaged;
        EXPECT_EQ(ReadFile(kept.ToUtf8()), damaged);
        fs::remove(kept.ToUtf8());
    }
}
}  // namespace
