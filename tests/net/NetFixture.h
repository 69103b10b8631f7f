#pragma once
// Real HTTP and HTTPS servers on 127.0.0.1 (tests/net/test_server.py) with a certificate made
// here, a temporary program folder the application starts in, and a recorder of the
// messages the downloader posts.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/KorvoApp.h"
#include "platform/core/Message.h"

namespace nettest {

namespace fs = std::filesystem;

/// One server process; it ends with this object (or by itself after its lifetime).
class TestServer {
public:
    /// Starts the server over root; HTTPS when cert and key are given. Fails the test
    /// (port 0) when it does not announce its port within 20 s.
    TestServer(const fs::path& root, const fs::path& cert = {}, const fs::path& key = {});
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;
    int Port() const { return m_port; }
    std::string Url(const std::string& path) const;

private:
    int m_pid = -1;
    int m_stdin = -1;
    int m_port = 0;
    bool m_https = false;
};

/// A message the downloader posted, with the status slot's text at the moment of posting.
struct PostedMessage {
    UINT msg;
    LPARAM lParam;
    std::string status;
};

/// Records every PostMessage while alive.
class PostRecorder {
public:
    PostRecorder();
    ~PostRecorder();
    std::vector<PostedMessage> Messages() const;
    std::vector<std::string> Statuses() const;
    std::vector<LPARAM> Progress() const;
};

std::string Pattern(size_t n);
std::string ReadFile(const fs::path& p);
void WriteFile(const fs::path& p, const std::string& s);

class NetFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Starts the HTTP or HTTPS server over m_root.
    TestServer& Http();
    TestServer& Https();
    /// Puts the test certificate where the program looks for its bundle.
    void InstallTestCertificateAsBundle();

    fs::path m_dir, m_prog, m_root, m_cert, m_key, m_oldCwd;
    std::unique_ptr<CKorvoApp> m_app;
    std::unique_ptr<TestServer> m_http, m_https;
};

}  // namespace nettest
