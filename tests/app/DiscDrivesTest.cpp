// Finding discs on the drive table: a DVD's exact "VIDEO_TS" folder, an audio CD's read-only
// Track01.cda, and a CUE image whose root lists its tracks.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/KorvoDoc.h"
#include "platform/core/Drives.h"

namespace fs = std::filesystem;

namespace {

class DiscDrives : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side apart; the removal that
        // follows clears what an earlier process with the same id may have left.
        root = fs::temp_directory_path() / ("korvo-drives-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "lower" / "video_ts");
        fs::create_directories(root / "dvd" / "VIDEO_TS");
        fs::create_directories(root / "copied");
        std::ofstream(root / "copied" / "Track01.cda") << "x";  // copied off a disc: writable
        // A CD image: two audio tracks of one second (75 sectors of 2352 bytes) each.
        std::ofstream(root / "disc.bin", std::ios::binary) << std::string(2 * 75 * 2352, '\0');
        // An INDEX time is minutes:seconds:frames with 75 frames to the second, so 00:01:00 starts
        // track 2 at sector 75, which is byte 176400, exactly the middle of disc.bin.
        std::ofstream(root / "disc.cue") << "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                            "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n";
        // The table is handed over by address: a test that assigns to it later changes what the
        // drive functions see, and TearDown must withdraw the pointer before the fixture and its
        // vector are gone.
        SetDriveTable(&table);
    }
    void TearDown() override {
        SetDriveTable(nullptr);
        fs::remove_all(root);
    }
    CString Path(const char* name) const { return CString::FromUtf8((root / name).string()); }

    fs::path root;
    std::vector<CDriveInfo> table;
    CKorvoDoc doc;
};

TEST_F(DiscDrives, AnImageRootListsReadOnlyTracks) {
    std::vector<CFindEntry> entries;
    // With the slash behind it the image file is listed like the root folder of a disc.
    ASSERT_TRUE(ListFolderEntries(Path("disc.cue") + u"/", entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].strName, u"Track01.cda");
    EXPECT_EQ(entries[1].strName, u"Track02.cda");
    EXPECT_TRUE(entries[0].bReadOnly && !entries[0].bDirectory);
    EXPECT_EQ(GetAudioCdTracks(Path("disc.cue")), (std::vector<int>{1, 2}));
    EXPECT_TRUE(GetAudioCdTracks(Path("disc.bin") + u".missing").empty());
    EXPECT_FALSE(ListFolderEntries(Path("nowhere"), entries));
}

TEST_F(DiscDrives, AnImageListsItsTracksAsItemsNamedByTheirTitles) {
    std::ofstream(root / "titled.cue") << "TITLE \"Disc\"\nPERFORMER \"Band\"\nFILE \"disc.bin\" BINARY\n"
                                          "  TRACK 01 AUDIO\n    TITLE \"Intro\"\n    INDEX 01 00:00:00\n"
                                          "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n";
    table = {{Path("titled.cue"), DRIVE_CDROM}};
    doc.LoadTables(CString::FromUtf8(root.string()));
    doc.ListFolder(Path("titled.cue"));
    const CMediaArray& items = doc.m_CurrentTopic.m_Media;
    ASSERT_EQ(items.GetSize(), 2);
    EXPECT_EQ(items[0].m_strName, u"Intro");
    EXPECT_EQ(items[0].m_strUrl, Path("titled.cue") + u"/Track01.cda");
    EXPECT_EQ(items[0].m_nType, MT_AUDF);
    EXPECT_EQ(items[1].m_strName, u"Track02.cda") << "no title: the file name";
    EXPECT_EQ(items[1].m_strUrl, Path("titled.cue") + u"/Track02.cda");
}

TEST_F(DiscDrives, FindMediaTakesTheFirstOpticalDriveThatHoldsTheDisc) {
    table = {{Path("dvd"), DRIVE_REMOVABLE},  // not optical: never searched
             {Path("lower"), DRIVE_CDROM},
             {Path("copied"), DRIVE_CDROM},
             {Path("disc.cue"), DRIVE_CDROM},
             {Path("dvd"), DRIVE_CDROM}};
    // The DVD search passes over the removable drive, although it holds the right folder, and over
    // "lower", whose folder name differs in case, and ends at the last entry. The CD search passes
    // over "copied" and takes the image behind it.
    EXPECT_TRUE(doc.FindMediaDrive(TRUE));
    EXPECT_EQ(doc.m_strDvdPath, Path("dvd") + u"/VIDEO_TS/") << "not the lower-case video_ts";
    EXPECT_TRUE(doc.FindMediaDrive(FALSE));
    EXPECT_EQ(doc.m_strCdPath, Path("disc.cue")) << "not the writable Track01.cda";

    table = {{Path("lower"), DRIVE_CDROM}, {Path("copied"), DRIVE_CDROM}};
    doc.m_strDvdPath = u"unchanged";
    EXPECT_FALSE(doc.FindMediaDrive(TRUE));
    // The old path survives a search that finds nothing, so callers must go by the return value
    // and not by the path being empty.
    EXPECT_EQ(doc.m_strDvdPath, u"unchanged");
    EXPECT_FALSE(doc.FindMediaDrive(FALSE));
    ::chmod((root / "copied" / "Track01.cda").c_str(), 0444);
    // Mode 0444 takes the write permission away, and that alone turns the copied file into a
    // disc's track for the search.
    EXPECT_TRUE(doc.FindMediaDrive(FALSE));
    EXPECT_EQ(doc.m_strCdPath, Path("copied"));
}

}  // namespace
