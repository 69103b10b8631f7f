/*
 * Downloads from local HTTP and HTTPS test servers into one output file and compares what a caller
 * gets back: the return value, the file's bytes, the error string and what the user is told. The
 * plain download tells the user through message boxes, which CMessageBoxRecorder collects; the
 * threaded one posts status texts and progress numbers, which PostRecorder collects. Both
 * recorders have to exist before the download starts. Limits, time-outs and the certificate bundle
 * come from the settings, so a test writes them before the call they should affect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "NetFixture.h"
#include "net/Curlinet.h"
#include "net/NetSettings.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Settings.h"
#include "platform/core/Sync.h"

using namespace nettest;

namespace {
const char kResolveHint[] = "Download Failed: Error Couldn't resolve host name\nAre you connected to the internet?";
// Going over the byte limit gives two texts: this one reaches the caller's error string, because a
// refused chunk ends the transfer as a write error, and kTooBig is what the user is shown.
const char kWriteFailed[] = "Download Failed: Error Failed writing received data to disk/application";
const char kTooBig[] = "Cancelling download - maximum file size exceeded.";

// Out and OutText name the same file, so a test can seed it with old content, download onto it and
// read back what is left.
class CurlinetTest : public NetFixture {
protected:
    CString Out() const { return CString::FromUtf8((m_dir / "results.txt").string()); }
    std::string OutText() const { return ReadFile(m_dir / "results.txt"); }
    static CString U(const std::string& s) { return CString::FromUtf8(s); }
    // A made-up handle that only has to be non-null, since the threaded download refuses null
    // windows; the posts are read from PostRecorder, not from a window.
    HWND Wnd() const { return reinterpret_cast<HWND>(0x1000); }
};
}  // namespace

TEST_F(CurlinetTest, ByteLimitIsExactOverHttpAndHttps) {
    // Needed for the HTTPS half: with no bundle in place those downloads fail on the certificate
    // before the byte limit matters.
    InstallTestCertificateAsBundle();
    struct Case {
        size_t body;
        DWORD limit;
        bool ok;
    };
    // The limit is the largest size still accepted: 1000 bytes pass a limit of 1000 and 1001 do
    // not. A limit of 0 means no limit, so 300000 bytes pass. The 200000 pair checks the same edge
    // on a larger body.
    const Case cases[] = {
        {1000, 1000, true}, {1001, 1000, false}, {300000, 0, true}, {200000, 200000, true}, {200001, 200000, false}};
    for (TestServer* server : {&Http(), &Https()}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(server->Url("") + " body " + std::to_string(c.body) + " limit " + std::to_string(c.limit));
            CMessageBoxRecorder boxes;
            // A marker rather than an empty string: success must leave the caller's text alone, so
            // callers have to look at the return value and not at the error.
            CString error = u"untouched";
            CCurlinet curl;
            BOOL ok = curl.GetInternetData(U(server->Url("/bytes/" + std::to_string(c.body))), Out(), &error, c.limit);
            EXPECT_EQ(ok, c.ok ? TRUE : FALSE);
            std::string got = OutText();
            if (c.ok) {
                EXPECT_EQ(got, Pattern(c.body));
                EXPECT_EQ(error, CString(u"untouched"));
                EXPECT_TRUE(boxes.Texts().empty());
            } else {
                EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kTooBig});
                EXPECT_EQ(error.ToUtf8(), kWriteFailed);
                // What came before the chunk that crossed the limit stays, nothing more.
                EXPECT_LE(got.size(), c.limit);
                // Compares with a pattern of the stored length, which shows that the kept bytes
                // are the unbroken start of the body.
                EXPECT_EQ(got, Pattern(got.size()));
            }
        }
    }
}

TEST_F(CurlinetTest, HttpErrorPagesFailWithTheirStatusAndRedirectsAreFollowed) {
    struct Case {
        std::string path;
        bool ok;
        std::string body;  // the file when ok, else the error text
    };
    // %3F and %3D are an encoded ? and =, which keep the inner redirect inside the outer "to"
    // value. That row goes through two redirects and ends at status 403, so the status of the last
    // page is the one reported.
    const Case cases[] = {
        {"/status/404", false, "Download Failed: Error HTTP error 404"},
        {"/status/500", false, "Download Failed: Error HTTP error 500"},
        {"/no/such/file", false, "Download Failed: Error HTTP error 404"},
        {"/redirect?to=/bytes/5000", true, Pattern(5000)},
        {"/redirect?to=/redirect%3Fto%3D/status/403", false, "Download Failed: Error HTTP error 403"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        {
            // Seeded so that the empty file expected after an error page proves the old content
            // was cleared, not merely that nothing was written.
            WriteFile(m_dir / "results.txt", "old content that must go");
            CMessageBoxRecorder boxes;
            CString error;
            CCurlinet curl;
            EXPECT_EQ(curl.GetInternetData(U(Http().Url(c.path)), Out(), &error), c.ok ? TRUE : FALSE);
            EXPECT_EQ(OutText(), c.ok ? c.body : "");  // an error page is not stored
            EXPECT_EQ(error.ToUtf8(), c.ok ? "" : c.body);
            EXPECT_TRUE(boxes.Texts().empty());
        }
        // In the rows that succeed, body holds file content and not an error text, so the
        // comparisons below would not fit them.
        if (c.ok) continue;
        // The worker's download says the same, as its last status.
        PostRecorder posts;
        CEvent cancel;
        CString error;
        CCurlinet curl;
        EXPECT_FALSE(curl.GetInternetDataUnicodeThread(U(Http().Url(c.path)), Out(), &error, Wnd(), Wnd(), &cancel));
        EXPECT_EQ(error.ToUtf8(), c.body);
        ASSERT_FALSE(posts.Statuses().empty());
        EXPECT_EQ(posts.Statuses().back(), c.body);
    }
}

TEST_F(CurlinetTest, RedirectToAnotherSchemeIsRefused) {
    // The target really exists, so the failure can only come from the refused scheme and not from
    // a missing file.
    WriteFile(m_dir / "secret.txt", "local file");
    std::string target = "file://" + (m_dir / "secret.txt").string();
    CString error;
    CCurlinet curl;
    EXPECT_FALSE(curl.GetInternetData(U(Http().Url("/redirect?to=" + target)), Out(), &error));
    EXPECT_EQ(error.ToUtf8(), "Download Failed: Error Unsupported protocol");
    EXPECT_EQ(OutText(), "");
}

// The order of the three blocks matters: the first needs the bundle setting still unset, and each
// later one replaces the value before it. The error texts differ too: a bundle that cannot be
// loaded is a CA problem, while one that loads but does not cover the server is a peer certificate
// problem.
TEST_F(CurlinetTest, HttpsVerifiesThePeer) {
    // No bundle beside the program: the certificate files are missing.
    {
        CString error;
        CCurlinet curl;
        EXPECT_FALSE(curl.GetInternetData(U(Https().Url("/bytes/10")), Out(), &error));
        EXPECT_EQ(error.ToUtf8(), "Download Failed: Error Problem with the SSL CA cert (path? access rights?)");
    }
    // The system's bundle (as the build ships it) does not trust the test certificate.
    CKorvoSettings::Instance().Set(kSettingCaBundle, U(std::string(KORVO_SHIPPED_CA_DIR) + "/cacert.pem"));
    {
        CString error;
        CCurlinet curl;
        EXPECT_FALSE(curl.GetInternetData(U(Https().Url("/bytes/10")), Out(), &error));
        EXPECT_EQ(error.ToUtf8(), "Download Failed: Error SSL peer certificate or SSH remote key was not OK");
    }
    // Named through the setting, the test certificate is trusted.
    CKorvoSettings::Instance().Set(kSettingCaBundle, U(m_cert.string()));
    {
        CString error;
        CCurlinet curl;
        EXPECT_TRUE(curl.GetInternetData(U(Https().Url("/bytes/10")), Out(), &error)) << error.ToUtf8();
        EXPECT_EQ(OutText(), Pattern(10));
    }
}

TEST_F(CurlinetTest, ShippedBundleLivesUnderTheStartupFolder) {
    CString file, folder;
    CCurlinet::GetCertificatePaths(file, folder);
    EXPECT_EQ(file.ToUtf8(), (m_prog / "Curl_Local/bin/cacert.pem").string());
    EXPECT_EQ(folder.ToUtf8(), (m_prog / "Curl_Local/bin").string());
    // The build puts the system's bundle there under both names.
    std::string system = ReadFile("/etc/ssl/certs/ca-certificates.crt");
    // Stops here on an empty system bundle, which would otherwise match equally empty copies
    // below.
    ASSERT_FALSE(system.empty());
    EXPECT_EQ(ReadFile(fs::path(KORVO_SHIPPED_CA_DIR) / "cacert.pem"), system);
    EXPECT_EQ(ReadFile(fs::path(KORVO_SHIPPED_CA_DIR) / "curl-ca-bundle.crt"), system);
}

TEST_F(CurlinetTest, UnresolvableHostGivesTheInternetHint) {
    // The .invalid top-level domain is reserved and never resolves, so the lookup fails whether or
    // not the machine is online.
    const CString url = u"http://no-such-host.invalid/json/servers";
    {
        CString error;
        CCurlinet curl;
        EXPECT_FALSE(curl.GetInternetData(url, Out(), &error));
        EXPECT_EQ(error.ToUtf8(), kResolveHint);
    }
    {
        PostRecorder posts;
        CEvent cancel;
        CString error;
        CCurlinet curl;
        EXPECT_FALSE(curl.GetInternetDataUnicodeThread(url, Out(), &error, Wnd(), Wnd(), &cancel));
        // The same hint as kResolveHint, but the threaded download breaks the line with \r\n where
        // the plain one uses \n.
        const std::string text =
            "Download Failed: Error Couldn't resolve host name\r\nAre you connected to the internet?";
        EXPECT_EQ(error.ToUtf8(), text);
        std::vector<std::string> statuses = posts.Statuses();
        ASSERT_GE(statuses.size(), 2u);
        EXPECT_EQ(statuses.front(), "Connecting to Radio Browser server.");
        EXPECT_EQ(statuses.back(), text);
    }
}

TEST_F(CurlinetTest, OutputFileThatCannotBeCreatedFailsQuietly) {
    CMessageBoxRecorder boxes;
    CString error = u"untouched";
    CCurlinet curl;
    // The parent folder is not there, so the file cannot be opened. The return value is the only
    // sign of it: no error text and no box.
    CString out = CString::FromUtf8((m_dir / "missing-folder" / "results.txt").string());
    EXPECT_FALSE(curl.GetInternetData(U(Http().Url("/bytes/10")), out, &error));
    EXPECT_EQ(error, CString(u"untouched"));
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(CurlinetTest, ThreadedDownloadPostsStatusesAndProgressPerMiB) {
    PostRecorder posts;
    CEvent cancel;
    CString error;
    CCurlinet curl;
    // Three whole MiB and a remainder: 3158073 / 1048576 gives 3 in whole numbers, so the last
    // progress value is 3 and the extra 12345 bytes add no step.
    const size_t size = 3 * 1048576 + 12345;
    EXPECT_TRUE(curl.GetInternetDataUnicodeThread(U(Http().Url("/bytes/" + std::to_string(size))), Out(), &error, Wnd(),
                                                  Wnd(), &cancel));
    EXPECT_EQ(OutText(), Pattern(size));
    EXPECT_EQ(posts.Statuses(),
              (std::vector<std::string>{"Connecting to Radio Browser server.",
                                        "Downloading Radio Browser data.\r\nPlease wait.", "Download complete."}));
    // 0 first, then only when the whole-MiB count grows.
    std::vector<LPARAM> progress = posts.Progress();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 3);
    // Strictly growing means no value is posted twice; a skipped one, such as 0, 2, 3, would still
    // pass.
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]);
    CString slot;
    // The application object keeps the latest status text as well, and it must agree with the last
    // one posted.
    m_app->GetStatusText(slot);
    EXPECT_EQ(slot, CString(u"Download complete."));
}

TEST_F(CurlinetTest, CancelBeforeTheTransferLeavesAnEmptyFile) {
    WriteFile(m_dir / "results.txt", "old");
    PostRecorder posts;
    CEvent cancel;
    // Signalled before the call, so the cancel is noticed before any data arrives. The old content
    // still goes, and unlike a cancel during the transfer the error string is not written.
    cancel.SetEvent();
    CString error = u"untouched";
    CCurlinet curl;
    EXPECT_FALSE(curl.GetInternetDataUnicodeThread(U(Http().Url("/bytes/10")), Out(), &error, Wnd(), Wnd(), &cancel));
    EXPECT_EQ(error, CString(u"untouched"));
    EXPECT_EQ(OutText(), "");
    EXPECT_EQ(posts.Statuses(), std::vector<std::string>{"Canceling download."});
    // The poll consumed the signal.
    EXPECT_EQ(WaitForSingleObject(cancel.m_hObject, 0), WAIT_TIMEOUT);
}

TEST_F(CurlinetTest, CancelDuringTheTransferStopsIt) {
    InstallTestCertificateAsBundle();
    for (TestServer* server : {&Http(), &Https()}) {
        SCOPED_TRACE(server->Url(""));
        // Without this, the file left by the HTTP round would already satisfy the size check
        // below, and the HTTPS round would be cancelled before its own data flowed.
        fs::remove(m_dir / "results.txt");
        PostRecorder posts;
        CEvent cancel;
        CString error;
        BOOL ok = TRUE;
        // The worker uses ok, error and cancel by reference, so they are declared outside it and
        // the results are read only after the join.
        std::thread worker([&] {
            CCurlinet curl;
            ok = curl.GetInternetDataUnicodeThread(U(server->Url("/slow")), Out(), &error, Wnd(), Wnd(), &cancel);
        });
        // Cancel once data flows; the server would trickle for much longer than this wait.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The exists check comes first because file_size throws for a missing file. If the
        // deadline passes, the cancel is sent all the same, so the join does not wait for the
        // whole trickle.
        while (std::chrono::steady_clock::now() < deadline &&
               (!fs::exists(m_dir / "results.txt") || fs::file_size(m_dir / "results.txt") < 100000))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        cancel.SetEvent();
        worker.join();
        EXPECT_FALSE(ok);
        EXPECT_EQ(error.ToUtf8(), "Download canceled by user.");
        std::vector<std::string> statuses = posts.Statuses();
        ASSERT_GE(statuses.size(), 2u);
        EXPECT_EQ(statuses[statuses.size() - 2], "Canceling download.");
        EXPECT_EQ(statuses.back(), "Download canceled by user.");
        std::string got = OutText();
        // The loop saw 100000 bytes on disk before cancelling, so a smaller file would mean that a
        // cancel discards data already received.
        EXPECT_GE(got.size(), 100000u);
        EXPECT_EQ(got, Pattern(got.size()));
    }
}

TEST_F(CurlinetTest, ThreadedDownloadRefusesMissingArguments) {
    CEvent cancel;
    const std::string text = "CCurlinet::GetInternetDataUnicodeThread param errors.\n";
    // One argument is null in each row, so each check is exercised on its own.
    struct Case {
        HWND owner, notify;
        CEvent* event;
    } cases[] = {{nullptr, Wnd(), &cancel}, {Wnd(), nullptr, &cancel}, {Wnd(), Wnd(), nullptr}};
    for (const Case& c : cases) {
        // Still "kept" afterwards, which shows that the arguments are checked before the output
        // file is opened and emptied.
        WriteFile(m_dir / "results.txt", "kept");
        CString error;
        CCurlinet curl;
        EXPECT_FALSE(
            curl.GetInternetDataUnicodeThread(U(Http().Url("/bytes/10")), Out(), &error, c.owner, c.notify, c.event));
        EXPECT_EQ(error.ToUtf8(), text);
        EXPECT_EQ(OutText(), "kept");
    }
}

TEST_F(CurlinetTest, WriteErrorShowsTheFileMessageAndFails) {
    CMessageBoxRecorder boxes;
    CString error;
    CCurlinet curl;
    // On Linux /dev/full opens normally and fails every write with ENOSPC, so this gets past the
    // opening and fails while storing data.
    EXPECT_FALSE(curl.GetInternetData(U(Http().Url("/bytes/70000")), u"/dev/full", &error));
    EXPECT_EQ(error.ToUtf8(), kWriteFailed);
    // The expected text is built from the same kind of exception, so the test does not depend on
    // how the disk-full message is worded.
    CFileException e(CFileException::diskFull, ENOSPC, u"/dev/full");
    CString expected;
    e.GetErrorMessage(expected);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Unknown error: " + expected.ToUtf8()});
}

TEST_F(CurlinetTest, MisbehavingServersEndWithTheCauseWithinTheBound) {
    // the time limits lowered as a user could in korvo.conf
    CKorvoSettings::Instance().Set(kSettingLowSpeedTime, u"2");
    CKorvoSettings::Instance().Set(kSettingConnectTimeout, u"2");
    struct Case {
        const char* path;
        const char* error;
    };
    // The "last 2 seconds" in the first two texts is the low-speed time set above, so changing
    // that setting changes these strings as well.
    const Case cases[] = {
        {"/silent",
         "Download Failed: Error Timeout was reached (Operation too slow. Less than 1 bytes/sec transferred "
         "the last 2 seconds)"},
        {"/drip",
         "Download Failed: Error Timeout was reached (Operation too slow. Less than 1 bytes/sec transferred "
         "the last 2 seconds)"},
        {"/loop", "Download Failed: Error Number of redirects hit maximum amount (Maximum (10) redirects followed)"},
        {"/longheader", "Download Failed: Error The server's header was too long."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CMessageBoxRecorder boxes;
        CString error;
        CCurlinet curl;
        auto start = std::chrono::steady_clock::now();
        // The 1000-byte limit is not what should end these transfers: that would show a box, and
        // none is expected.
        EXPECT_FALSE(curl.GetInternetData(U(Http().Url(c.path)), Out(), &error, 1000));
        // Well above the 2-second limits to allow for a slow machine, yet short enough to catch a
        // transfer that ignores them.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
        EXPECT_EQ(error.ToUtf8(), c.error);
        EXPECT_TRUE(boxes.Texts().empty());
    }
}

TEST_F(CurlinetTest, TheStationListLimitStopsAnEndlessBodyWithoutABox) {
    CKorvoSettings::Instance().Set(kSettingStationListMaxBytes, u"100000");
    CMessageBoxRecorder boxes;
    PostRecorder posts;
    CEvent cancel;
    CString error;
    CCurlinet curl;
    // The threaded download has no limit argument, so the cap of 100000 comes from the setting. It
    // is reported as a posted status, where the plain download shows a box.
    EXPECT_FALSE(curl.GetInternetDataUnicodeThread(U(Http().Url("/slow")), Out(), &error, Wnd(), Wnd(), &cancel));
    EXPECT_EQ(error.ToUtf8(), kWriteFailed);
    EXPECT_TRUE(boxes.Texts().empty());
    std::vector<std::string> statuses = posts.Statuses();
    // Looked for anywhere in the list, so the test does not fix its place among the other
    // statuses.
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), kTooBig), statuses.end());
    EXPECT_LE(fs::file_size(m_dir / "results.txt"), 100000u);
}
