/*
 * Gives each test its own folder, certificate, application object and server processes, and
 * captures posted messages. SetUp prepares the folder and the application, Http() and Https()
 * start a server on first use, and TearDown undoes it all in a safe order. PostRecorder swaps the
 * PostMessage implementation for a function that appends to a global list under a mutex, since
 * posts can come from a worker thread. Only one PostRecorder may live at a time, because the list
 * and the saved function are shared.
 */
#include "NetFixture.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>

#include "platform/core/Settings.h"

namespace nettest {

TestServer::TestServer(const fs::path& root, const fs::path& cert, const fs::path& key) : m_https(!cert.empty()) {
    // in feeds the child's standard input and out carries its standard output, on which it
    // announces its port.
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) {
        ADD_FAILURE() << "pipe failed";
        return;
    }
    std::vector<std::string> argv = {"python3", KORVO_NET_TEST_SERVER, "--root", root.string(), "--lifetime", "110"};
    if (m_https) argv.insert(argv.end(), {"--cert", cert.string(), "--key", key.string()});
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::close(in[0]);
        ::close(in[1]);
        ::close(out[0]);
        ::close(out[1]);
        // execvp needs a null-terminated array of pointers; these point into argv, which must stay
        // unchanged until the call. If exec fails, _exit leaves without running the copied test
        // program's exit handlers.
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        ::execvp("python3", args.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    m_stdin = in[1];
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The port may arrive in pieces, so reading goes on until a newline. Polling in 200 ms slices
    // keeps the deadline checked, and as the parent closed its write end, a dead child gives end
    // of file and ends the loop early.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        char buf[64];
        ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
    }
    ::close(out[0]);
    // atoi returns 0 for empty or non-numeric text, so silence and a bad answer both end in the
    // failure below.
    m_port = std::atoi(line.c_str());
    if (m_port <= 0) ADD_FAILURE() << "test server did not start";
}

TestServer::~TestServer() {
    if (m_stdin >= 0) ::close(m_stdin);
    // m_pid is not positive if no child was started, and kill(-1) would signal every process the
    // user may signal. waitpid reaps the child so that no zombie remains.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

std::string TestServer::Url(const std::string& path) const {
    return std::string(m_https ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
}

namespace {
std::mutex g_postMutex;
std::vector<PostedMessage> g_posted;

// The status slot is read at posting time, because a later status would overwrite it before the
// test looks.
BOOL RecordPost(HWND, UINT msg, WPARAM, LPARAM lParam) {
    CString status;
    if (CKorvoApp* app = GetKorvoApp()) app->GetStatusText(status);
    std::lock_guard<std::mutex> lock(g_postMutex);
    g_posted.push_back({msg, lParam, status.ToUtf8()});
    return TRUE;
}
PostMessageFn g_previousPost = nullptr;
}  // namespace

PostRecorder::PostRecorder() {
    std::lock_guard<std::mutex> lock(g_postMutex);
    g_posted.clear();
    g_previousPost = SetPostMessageImpl(&RecordPost);
}

PostRecorder::~PostRecorder() { SetPostMessageImpl(g_previousPost); }

// Returns a copy made under the lock, so callers can walk it while another thread still posts.
std::vector<PostedMessage> PostRecorder::Messages() const {
    std::lock_guard<std::mutex> lock(g_postMutex);
    return g_posted;
}

std::vector<std::string> PostRecorder::Statuses() const {
    std::vector<std::string> out;
    for (const auto& m : Messages())
        if (m.msg == UM_STATUS_TEXT) out.push_back(m.status);
    return out;
}

std::vector<LPARAM> PostRecorder::Progress() const {
    std::vector<LPARAM> out;
    for (const auto& m : Messages())
        if (m.msg == UM_PROGRESS_POS) out.push_back(m.lParam);
    return out;
}

std::string Pattern(size_t n) {
    std::string s(n, '\0');
    // The values run 3, 10, 17 and so on, and repeat after 251 bytes. That prime period does not
    // line up with power-of-two buffers, so a lost or swapped chunk shows up.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + 3) % 251);
    return s;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << s;
}

void NetFixture::SetUp() {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id, counter and test name keep parallel and repeated runs apart.
    m_dir = fs::temp_directory_path() /
            ("korvo-net-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + info->name());
    fs::remove_all(m_dir);
    m_prog = m_dir / "prog";
    m_root = m_dir / "www";
    fs::create_directories(m_prog);
    fs::create_directories(m_root);
    m_cert = m_dir / "cert.pem";
    m_key = m_dir / "key.pem";
    std::string cmd =
        "timeout 60 openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
        " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
        m_key.string() + "' -out '" + m_cert.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "openssl could not make the test certificate";
    m_oldCwd = fs::current_path();
    // This must precede the creation of CKorvoApp, which takes its startup folder from here.
    fs::current_path(m_prog);
    CKorvoSettings::Instance().Clear();
    m_app = std::make_unique<CKorvoApp>();
}

void NetFixture::TearDown() {
    m_http.reset();
    m_https.reset();
    m_app.reset();
    CKorvoSettings::Instance().Clear();
    // The current folder lies inside m_dir, so it is left before the tree is removed.
    fs::current_path(m_oldCwd);
    fs::remove_all(m_dir);
}

TestServer& NetFixture::Http() {
    if (!m_http) m_http = std::make_unique<TestServer>(m_root);
    return *m_http;
}

TestServer& NetFixture::Https() {
    if (!m_https) m_https = std::make_unique<TestServer>(m_root, m_cert, m_key);
    return *m_https;
}

void NetFixture::InstallTestCertificateAsBundle() {
    // The test certificate is self-signed, so it can serve as its own CA bundle.
    fs::create_directories(m_prog / "Curl_Local" / "bin");
    fs::copy_file(m_cert, m_prog / "Curl_Local" / "bin" / "cacert.pem", fs::copy_options::overwrite_existing);
    fs::copy_file(m_cert, m_prog / "Curl_Local" / "bin" / "curl-ca-bundle.crt", fs::copy_options::overwrite_existing);
}

}  // namespace nettest
