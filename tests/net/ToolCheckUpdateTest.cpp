/*
 * Runs the command line tool's check-update as a separate process against the local HTTPS server
 * and checks its exit code, its standard output and its error output. Run writes the configuration
 * into the program folder, starts the tool there through the shell and reads back what it printed.
 * Each test installs the test certificate and serves a version file before its first run. The
 * tests are built only when KORVO_TOOL_PATH is defined.
 */
#ifdef KORVO_TOOL_PATH

#include <gtest/gtest.h>

#include <cstdlib>

#include "NetFixture.h"

using namespace nettest;

namespace {
// Runs korvo-tool in the program folder, as a user would from the program's own folder.
class ToolCheckUpdateTest : public NetFixture {
protected:
    int Run(const std::string& conf, std::string& out, std::string& err, const std::string& env = "") {
        WriteFile(m_prog / "korvo.conf", conf);
        // The env text stands before the command as a shell assignment, so it reaches only this
        // run. A tool that hangs is ended after 60 seconds, and timeout's own exit code 124 then
        // fails the expected 0 or 1.
        std::string cmd = "cd '" + m_prog.string() + "' && " + env + " XDG_DATA_HOME='" + (m_dir / "xdg").string() +
                          "' timeout 60 '" KORVO_TOOL_PATH "' check-update >'" + (m_dir / "out").string() + "' 2>'" +
                          (m_dir / "err").string() + "'";
        int status = std::system(cmd.c_str());
        out = ReadFile(m_dir / "out");
        err = ReadFile(m_dir / "err");
        // A shell ended by a signal has no exit code; -1 matches no expected value.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};
}  // namespace

TEST_F(ToolCheckUpdateTest, PrintsTheAnswerOrTheFailure) {
    InstallTestCertificateAsBundle();
    WriteFile(m_root / "korvo/SourceCode/version.dat", "Korvo=9.9.9.9\r\n");
    std::string out, err;
    ASSERT_EQ(Run("download_server=" + Https().Url("") + "\nweb_address=https://korvo.test/\n", out, err), 0) << err;
    EXPECT_EQ(out, "A newer version, 9.9.9.9, is available at: https://korvo.test/\n");
    EXPECT_EQ(ReadFile(m_dir / "xdg/Korvo/results.txt"), "");  // the missing statistics file: nothing stored

    // The letter makes the number malformed, so the answer goes to the error output and standard
    // output stays empty.
    WriteFile(m_root / "korvo/SourceCode/version.dat", "Korvo=x.9.9.9\r\n");
    ASSERT_EQ(Run("download_server=" + Https().Url("") + "\n", out, err), 1);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("Check for updates failed\n"), std::string::npos) << err;

    ASSERT_EQ(Run("download_server=https://downloads.invalid\n", out, err), 1);
    EXPECT_NE(err.find("Unable to check for updates. Download Failed: Error Couldn't resolve host name\n"
                       "Are you connected to the internet?\n"),
              std::string::npos)
        << err;
}

TEST_F(ToolCheckUpdateTest, TransferTraceOnlyWithTheDebugLog) {
    InstallTestCertificateAsBundle();
    WriteFile(m_root / "korvo/SourceCode/version.dat", "Korvo=0.0.0.1\r\n");
    const std::string conf = "download_server=" + Https().Url("") + "\n";
    std::string out, err;
    // The same configuration runs twice, so the variable alone accounts for the trace.
    ASSERT_EQ(Run(conf, out, err), 0) << err;
    EXPECT_EQ(err, "");
    ASSERT_EQ(Run(conf, out, err, "KORVO_DEBUG=1"), 0) << err;
    EXPECT_NE(err.find("korvo: curl > GET /korvo/SourceCode/version.dat"), std::string::npos) << err;
    EXPECT_NE(err.find("korvo: download https://127.0.0.1:"), std::string::npos) << err;
}

#endif
