#include "tests/support/UserFolders.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <utility>

namespace korvo_test {

namespace fs = std::filesystem;

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : m_name(std::move(name)) {
    if (const char* old = std::getenv(m_name.c_str())) m_old = old;
    setenv(m_name.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (m_old)
        setenv(m_name.c_str(), m_old->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

ScopedUserFolders::ScopedUserFolders(const fs::path& home) : m_home(home) {
    const std::pair<const char*, fs::path> vars[] = {{"HOME", m_home},
                                                     {"XDG_CONFIG_HOME", Config()},
                                                     {"XDG_DATA_HOME", Data()},
                                                     {"XDG_CACHE_HOME", Cache()},
                                                     {"XDG_STATE_HOME", m_home / "state"}};
    for (const auto& [name, dir] : vars) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        m_vars.push_back(std::make_unique<ScopedEnv>(name, dir.string()));
    }
}

ScopedUserFolders::~ScopedUserFolders() {
    while (!m_vars.empty()) m_vars.pop_back();  // the last set is put back first
}

namespace {
// Set before main, so that GLib, GTK, GStreamer and the program see only this folder, whatever
// they cache. The GStreamer registry is a cache of the installed plug-ins, shared by the test
// programs so that each does not scan them again.
struct ProcessUserFolders {
    ProcessUserFolders() {
        fs::path tmp = fs::temp_directory_path();
        home = tmp / ("korvo-test-home-" + std::to_string(::getpid()));
        std::error_code ec;
        fs::remove_all(home, ec);  // left over by an earlier process of the same id
        if (!std::getenv("GST_REGISTRY"))
            setenv("GST_REGISTRY", (tmp / ("korvo-test-gst-registry-" + std::to_string(::getuid()) + ".bin")).c_str(),
                   1);
        folders.emplace(home);
    }
    ~ProcessUserFolders() {
        folders.reset();
        if (::getpid() != owner) return;  // a forked child that exits leaves the folder to its parent
        std::error_code ec;
        fs::remove_all(home, ec);
    }
    const pid_t owner = ::getpid();
    fs::path home;
    std::optional<ScopedUserFolders> folders;
};
const ProcessUserFolders g_processUserFolders;
}  // namespace

}  // namespace korvo_test
