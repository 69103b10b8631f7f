#pragma once
// The user's own folders never reach a test: every test program starts with HOME and the XDG
// user folders pointed at a fresh folder of its own (see UserFolders.cpp), and a test that needs
// a clean set of its own takes one with ScopedUserFolders.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvo_test {

/// Sets one environment variable and puts back what it held (or unsets it) when it goes.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

/// Points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_STATE_HOME at
/// sub-folders of a folder (made when missing) and puts back the values it found when it goes.
class ScopedUserFolders {
public:
    explicit ScopedUserFolders(const std::filesystem::path& home);
    ~ScopedUserFolders();
    ScopedUserFolders(const ScopedUserFolders&) = delete;
    ScopedUserFolders& operator=(const ScopedUserFolders&) = delete;

    std::filesystem::path Home() const { return m_home; }
    std::filesystem::path Config() const { return m_home / "config"; }
    std::filesystem::path Data() const { return m_home / "data"; }
    std::filesystem::path Cache() const { return m_home / "cache"; }

private:
    std::filesystem::path m_home;
    std::vector<std::unique_ptr<ScopedEnv>> m_vars;
};

}  // namespace korvo_test
