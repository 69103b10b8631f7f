#pragma once
// Helpers of the radio tests: a private temporary folder, files from strings, and small
// station lists.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "radio/RadioBrowseDb.h"

namespace radiotest {
namespace fs = std::filesystem;

inline fs::path MakeTempDir() {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::temp_directory_path() / ("korvo-radio-" + std::to_string(::getpid()) + "-" +
                                                std::to_string(counter++) + "-" + (info ? info->name() : "x"));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

inline void WriteFile(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << s;
}

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline CString W(const char* s) { return CString::FromUtf8(s); }
inline CString W(const std::string& s) { return CString::FromUtf8(s); }
inline CString W(const fs::path& p) { return CString::FromUtf8(p.string()); }
inline std::string U(const CString& s) { return s.ToUtf8(); }

/// One station element with the attributes given as raw text.
inline std::string Station(const std::string& attrs) { return "<station " + attrs + "/>\n"; }

/// A whole list: the service's root element around the stations.
inline std::string List(const std::string& stations) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<result>\n" + stations + "</result>\n";
}

// A list that passes the plausibility check: 20000 stations, 80 tags of 250 stations each,
// 2000 states, all in countries of the shipped reference list.
inline std::string PlausibleList(int nStations = 20000) {
    static const char* countries[] = {"DE", "FR", "US", "GB", "ES"};
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<result>\n";
    for (int i = 0; i < nStations; ++i) {
        out += "<station changeuuid=\"x\" name=\"Station " + std::to_string(i) +
               " &amp; Caf\xC3\xA9\" url=\"https://s/" + std::to_string(i) + "\" tags=\"tag" + std::to_string(i % 80) +
               ",rare" + std::to_string(i) + "\" country=\"C\" countrycode=\"" + countries[i % 5] +
               "\" state=\"State " + std::to_string(i % 2000) + "\" language=\"german\" languagecodes=\"\" votes=\"" +
               std::to_string(i % 100) + "\" clickcount=\"" + std::to_string(i % 37) + "\"/>\n";
    }
    return out + "</result>\n";
}

/// A temporary folder removed at the end of the test.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override { m_dir = MakeTempDir(); }
    void TearDown() override { fs::remove_all(m_dir); }

    /// Scans the text as a station list file; the number of stations.
    int Scan(CRadioBrowseDb& db, const std::string& xml, CString* pError = nullptr) {
        fs::path p = m_dir / "stations.xml";
        WriteFile(p, xml);
        CString err;
        return db.LoadDb(W(p), pError ? pError : &err);
    }
    fs::path m_dir;
};
}  // namespace radiotest
