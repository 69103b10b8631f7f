// Playlists read from a URL through the real downloader, from a small HTTP server on 127.0.0.1.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <thread>

#include "files/Playlist.h"
#include "net/Curlinet.h"
#include "platform/core/MessageBox.h"
#include "tests/support/TestSupport.h"

using namespace korvo_test;

namespace {

// Serves fixed bodies by path, one request per connection; every wait is bounded.
class TinyHttpServer {
public:
    /// statuses: the status line of a path whose answer is not "200 OK" (its body still sent).
    explicit TinyHttpServer(std::map<std::string, std::string> bodies, std::map<std::string, std::string> statuses = {})
        : m_bodies(std::move(bodies)), m_statuses(std::move(statuses)) {
        // The descriptor is closed on exec, so a child process would not keep the listening socket
        // open.
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so parallel runs do not collide; getsockname
        // reads back the chosen one.
        addr.sin_port = 0;
        // Returning here leaves m_port at 0 and starts no thread. A constructor cannot use ASSERT,
        // so the tests check Port() before they go on.
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_fd, 8) != 0)
            return;
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // Started last, when the socket is listening and the maps the thread reads are filled.
        m_thread = std::thread([this] { Run(); });
    }
    // The order matters: raise the flag, wait for the thread, then close the socket, which the
    // thread uses until it ends. An idle thread notices the flag within about 100 ms.
    ~TinyHttpServer() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_fd >= 0) ::close(m_fd);
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int Port() const { return m_port; }

private:
    void Run() {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            // The timeout brings the loop back to m_stop even when nobody connects.
            if (::poll(&p, 1, 100) <= 0) continue;
            int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            Serve(c);
            ::close(c);
        }
    }
    void Serve(int c) {
        std::string request;
        char buf[4096];
        // A request may arrive in pieces, so reading goes on until the blank line that ends the
        // headers, or until 64 KiB have come in.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0) return;
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            request.append(buf, static_cast<size_t>(n));
        }
        // For "GET /list.pls HTTP/1.1" the spaces are at 3 and 13, so the path is the 9 characters
        // from index 4. Without any space the path is empty and gets the 404 answer.
        size_t a = request.find(' '), b = request.find(' ', a + 1);
        std::string path = a == std::string::npos ? "" : request.substr(a + 1, b - a - 1);
        auto it = m_bodies.find(path);
        std::string body = it == m_bodies.end() ? "not found" : it->second;
        // Looked up apart from the body, so a path can send a full playlist under an error status.
        auto status = m_statuses.find(path);
        std::string line =
            status != m_statuses.end() ? status->second : (it == m_bodies.end() ? "404 Not Found" : "200 OK");
        std::string head = std::string("HTTP/1.1 ") + line + "\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\nConnection: close\r\n\r\n";
        std::string all = head + body;
        for (size_t done = 0; done < all.size();) {
            // send may take just part of the data, hence the loop. MSG_NOSIGNAL turns a connection
            // closed by the client, as when a download is cancelled, into an error return instead
            // of a signal that would end the test process.
            ssize_t n = ::send(c, all.data() + done, all.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }

    std::map<std::string, std::string> m_bodies;
    std::map<std::string, std::string> m_statuses;
    int m_fd = -1;
    int m_port = 0;
    // Atomic because the test's thread sets it while the server thread reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// An M3U of exactly n bytes: one entry, padded with a comment line.
std::string M3uOfSize(size_t n) {
    // The final # opens a comment line that the padding fills, so the size grows without adding an
    // entry. The head has 57 bytes; for n = 102400 that means 102341 times "x" plus CR LF. n must
    // be at least 59, or the unsigned subtraction wraps around.
    std::string head = "#EXTM3U\r\n#EXTINF:-1,Big List\r\nhttp://big.example/s.mp3\r\n#";
    std::string s = head + std::string(n - head.size() - 2, 'x') + "\r\n";
    EXPECT_EQ(s.size(), n);
    return s;
}

// Makes a new CCurlinet for each call, so no state passes from one download to the next.
const PlaylistDownloader kCurlinet = [](const CString& url, const CString& file, CString* error, DWORD max) {
    CCurlinet curl;
    return curl.GetInternetData(url, file, error, max);
};

}  // namespace

TEST(PlaylistDownload, ReadsFromUrlWithinTheByteLimit) {
    TempDir dir;
    // The two M3U bodies sit on either side of the limit: 102400 bytes must load and 102401 must
    // not, so the limit itself is still allowed.
    TinyHttpServer server({{"/list.pls", "[playlist]\r\nFile1=http://s.example/a.mp3\r\nTitle1=From the web\r\n"},
                           {"/exact.m3u", M3uOfSize(102400)},
                           {"/over.m3u", M3uOfSize(102401)}});
    ASSERT_NE(server.Port(), 0);
    CString folder = CString::FromUtf8(dir.path.string());
    CExtensionArray extensions;
    extensions.LoadDefaults();
    CContentsTree tree;
    CMessageBoxRecorder boxes;
    int count = 0;
    CString message;

    ASSERT_TRUE(ReadPls(tree, extensions, folder, kCurlinet, CString::FromUtf8(server.Url("/list.pls")), u"Web", &count,
                        message));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(tree.m_Topics[0].m_Media[0].m_strName, u"From the web");
    // The downloaded bytes remain in results.txt after the read.
    EXPECT_EQ(ReadBytes(CString::FromUtf8((dir.path / "results.txt").string())).substr(0, 10), "[playlist]");

    ASSERT_TRUE(ReadM3u(tree, extensions, folder, kCurlinet, CString::FromUtf8(server.Url("/exact.m3u")), u"Web",
                        &count, message));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(boxes.Texts().empty());

    EXPECT_FALSE(ReadM3u(tree, extensions, folder, kCurlinet, CString::FromUtf8(server.Url("/over.m3u")), u"Web",
                         &count, message));
    // Going over the limit is reported twice: in a message box during the download and in the
    // reader's message.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Cancelling download - maximum file size exceeded."});
    // Compares the 44 characters of the reader's prefix and leaves the downloader's wording after
    // it open.
    EXPECT_EQ(message.Left(44), u"CKorvoDoc ReadM3u - GetInternetData failed: ");
    // One item from list.pls and one from exact.m3u; the cancelled list added none.
    EXPECT_EQ(tree.m_Topics[0].m_Media.GetSize(), 2);
}

TEST(PlaylistDownload, AnErrorPageIsNoPlaylist) {
    TempDir dir;
    // Error pages whose bodies would read as playlists.
    TinyHttpServer server(
        {{"/gone.m3u", "http://error.example/page\r\n"},
         {"/gone.pls", "[playlist]\r\nFile1=http://error.example/page\r\n"},
         {"/broken.m3u", "http://error.example/page\r\n"}},
        {{"/gone.m3u", "404 Not Found"}, {"/gone.pls", "404 Not Found"}, {"/broken.m3u", "500 Internal Server Error"}});
    ASSERT_NE(server.Port(), 0);
    CString folder = CString::FromUtf8(dir.path.string());
    CExtensionArray extensions;
    extensions.LoadDefaults();
    struct Case {
        const char* path;
        BOOL pls;
        const char* message;
    } cases[] = {
        {"/gone.m3u", FALSE, "CKorvoDoc ReadM3u - GetInternetData failed: Download Failed: Error HTTP error 404\n"},
        {"/gone.pls", TRUE, "CKorvoDoc ReadPls - GetInternetData failed: Download Failed: Error HTTP error 404\n"},
        {"/broken.m3u", FALSE, "CKorvoDoc ReadM3u - GetInternetData failed: Download Failed: Error HTTP error 500\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CContentsTree tree;
        CMessageBoxRecorder boxes;
        // Starts at -1 so that the 0 expected below must have been set by the reader.
        int count = -1;
        CString message;
        const CString url = CString::FromUtf8(server.Url(c.path));
        EXPECT_FALSE(c.pls ? ReadPls(tree, extensions, folder, kCurlinet, url, u"Web", &count, message)
                           : ReadM3u(tree, extensions, folder, kCurlinet, url, u"Web", &count, message));
        EXPECT_EQ(message.ToUtf8(), c.message);
        EXPECT_EQ(count, 0);
        // Not even the topic "Web" exists, so a failed download ends the read before the tree is
        // touched.
        EXPECT_EQ(tree.m_Topics.GetSize(), 0);
        // An HTTP error shows up in the message alone, unlike an exceeded size limit, which also
        // raises a box.
        EXPECT_TRUE(boxes.Texts().empty());
    }
}
