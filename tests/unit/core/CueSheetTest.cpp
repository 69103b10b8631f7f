// Cue sheets in the forms rippers write, read into tracks with their bytes; sheets that cannot be
// played are refused with the reason. Single-file sheets are checked against cd-info.

#include "platform/core/CueSheet.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>

#include "platform/core/Drives.h"
#include "tests/support/CdImages.h"

namespace fs = std::filesystem;
using korvo_test::kSectorBytes;

namespace {

// Writes small disc images and cue sheets into a folder of its own, reads them with ReadCueSheet
// and compares each track's file, byte offset and length with values worked out by hand. Put makes
// the files and Read turns a sheet into one line of text, or into the reason it was refused, so
// that a whole sheet is checked with one comparison. Image sizes are chosen in sectors of 2352
// bytes, 75 to the second, which is also the unit of the last field in an index time. The last
// test compares the lengths with those another program finds.
class CueSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart. A folder left by an
        // earlier process with the same id is removed first.
        dir = fs::temp_directory_path() / ("korvo-cue-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Put(const std::string& name, const std::string& bytes) const {
        korvo_test::WriteFile((dir / name).string(), bytes);
        return (dir / name).string();
    }
    /// (number, file name, offset, length in sectors) of each track, or the refusal.
    std::string Read(const std::string& cue) const {
        CCueSheet sheet;
        std::string error;
        if (!ReadCueSheet((dir / cue).string(), sheet, error)) return "refused: " + error;
        std::string out;
        for (const CCueTrack& t : sheet.tracks) {
            // A length that is not a whole number of sectors shows its spare bytes after a plus:
            // "1 odd.bin @0 10+4;" is ten sectors and four bytes from offset 0.
            out += std::to_string(t.nNumber) + " " + fs::path(t.strFile).filename().string() + " @" +
                   std::to_string(t.nOffset) + " " + std::to_string(t.nLength / kSectorBytes) +
                   (t.nLength % kSectorBytes ? "+" + std::to_string(t.nLength % kSectorBytes) : "") + ";";
        }
        return out;
    }
    fs::path dir;
};

// Silence; only the size matters to these tests.
std::string Zeros(int sectors) { return std::string(static_cast<std::size_t>(sectors) * kSectorBytes, '\0'); }

TEST_F(CueSheetTest, RippersSheetsGiveEachTrackItsBytes) {
    Put("Three Tones.bin", Zeros(400));
    // EAC: REM lines, CRLF, a name with spaces, titles, pregaps.
    Put("eac.cue",
        "\xEF\xBB\xBFREM GENRE Rock\r\nREM DATE 1999\r\nREM DISCID 2A0A1B03\r\nREM COMMENT \"ExactAudioCopy v1.6\"\r\n"
        "PERFORMER \"The Tones\"\r\nTITLE \"Three Tones\"\r\nFILE \"Three Tones.bin\" BINARY\r\n"
        "  TRACK 01 AUDIO\r\n    TITLE \"First\"\r\n    PERFORMER \"The Tones\"\r\n    INDEX 01 00:00:00\r\n"
        "  TRACK 02 AUDIO\r\n    TITLE \"Second\"\r\n    PERFORMER \"Guest\"\r\n    PREGAP 00:00:10\r\n"
        "    INDEX 00 00:01:50\r\n    INDEX 01 00:02:00\r\n"
        "  TRACK 03 AUDIO\r\n    TITLE \"\xE2\x80\xAEgpj.exe\tCaf\xC3\xA9\"\r\n    FLAGS DCP\r\n    ISRC "
        "GBAYE0000001\r\n    INDEX 01 00:04:00\r\n    INDEX 02 "
        "00:04:30\r\n");
    // Track 2 starts at 00:02:00, which is 150 sectors or 352800 bytes. Its INDEX 00 at sector 125
    // does not shorten track 1, which keeps the gap and runs to 150. PREGAP moves no offset, and
    // INDEX 02 does not split track 3, which has the 100 sectors from 300 to the end.
    EXPECT_EQ(Read("eac.cue"), "1 Three Tones.bin @0 150;2 Three Tones.bin @352800 150;3 Three Tones.bin @705600 100;");
    CCueSheet sheet;
    std::string error;
    ASSERT_TRUE(ReadCueSheet((dir / "eac.cue").string(), sheet, error));
    EXPECT_EQ(sheet.strTitle, "Three Tones");
    EXPECT_EQ(sheet.strPerformer, "The Tones");
    EXPECT_EQ(sheet.tracks[1].strTitle, "Second");
    // A track is named as if the sheet were a folder with TrackNN.cda files in it.
    EXPECT_EQ(GetCdTrackTitle(CString::FromUtf8((dir / "eac.cue/Track01.cda").string())), u"First");
    // The performer is put in front only where it differs from the disc's: "Guest" here, but not
    // "The Tones" on track 1.
    EXPECT_EQ(GetCdTrackTitle(CString::FromUtf8((dir / "eac.cue/Track02.cda").string())), u"Guest - Second");
    // The title begins with U+202E, which would reverse the text shown after it. It is dropped,
    // and the tab becomes a space.
    EXPECT_EQ(GetCdTrackTitle(CString::FromUtf8((dir / "eac.cue/Track03.cda").string())), u"gpj.exe Caf\u00e9")
        << "no format or control characters";
    // The sheet has three tracks; a number beyond them gives an empty title.
    EXPECT_EQ(GetCdTrackTitle(CString::FromUtf8((dir / "eac.cue/Track04.cda").string())), u"");

    // One WAVE file a track, pregaps at the start of the next file ("gaps appended to next").
    const std::string wave = korvo_test::WaveFile(Zeros(100));
    // The bytes before the samples, 70 here, because WaveFile writes a LIST chunk before the data.
    // A reader that took the usual 44 would give wrong offsets.
    const std::uint64_t header = wave.size() - 100 * kSectorBytes;
    Put("01 One.wav", wave);
    Put("02 Two.wav", korvo_test::WaveFile(Zeros(200)));
    Put("03 Three.wav", korvo_test::WaveFile(Zeros(90)));
    Put("next.cue",
        "FILE \"01 One.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
        "FILE \"02 Two.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:01:00\n"
        "FILE \"03 Three.wav\" WAVE\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n");
    // Track 2 starts one second into its file, so 75 of its 200 sectors are skipped and 125 are
    // left. The skipped gap belongs to no track.
    EXPECT_EQ(Read("next.cue"), "1 01 One.wav @" + std::to_string(header) + " 100;2 02 Two.wav @" +
                                    std::to_string(header + 75 * kSectorBytes) + " 125;3 03 Three.wav @" +
                                    std::to_string(header) + " 90;");
    // EAC's default: the pregap's INDEX 00 written in the file before, which keeps it.
    Put("prev.cue",
        "FILE \"01 One.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:01:05\n"
        "FILE \"02 Two.wav\" WAVE\n    INDEX 01 00:00:00\n");
    // INDEX 01 decides which file a track is in. Track 1 keeps all 100 sectors although the gap of
    // track 2 begins at sector 80, and track 2 is the whole second file.
    EXPECT_EQ(Read("prev.cue"),
              "1 01 One.wav @" + std::to_string(header) + " 100;2 02 Two.wav @" + std::to_string(header) + " 200;");

    // Tracks sharing files; a data track first (2048-byte sectors) numbered but not listed;
    // names as a Windows ripper wrote them (folders of its own, other letter case).
    Put("mixed.bin", std::string(50 * 2048, 'd') + Zeros(300));
    Put("last.raw", Zeros(60));
    Put("mixed.cue",
        "FILE \"C:\\Rips\\MIXED.BIN\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n"
        "  TRACK 02 AUDIO\n    INDEX 00 00:00:50\n    INDEX 01 00:00:60\n  TRACK 03 AUDIO\n    INDEX 01 00:02:60\n"
        "FILE \"last.raw\" BINARY\n  TRACK 04 AUDIO\n    INDEX 01 00:00:00\n");
    // Index times count sectors of either size. Track 2 starts at sector 60: 50 data sectors of
    // 2048 bytes and 10 audio sectors of 2352, or byte 125920. It ends at sector 210, where track
    // 3 begins, and the file has 350 sectors, which leaves 140 for track 3.
    EXPECT_EQ(Read("mixed.cue"), "2 mixed.bin @" + std::to_string(50 * 2048 + 10 * kSectorBytes) +
                                     " 150;3 mixed.bin @" + std::to_string(50 * 2048 + 160 * kSectorBytes) +
                                     " 140;4 last.raw @0 60;");
    // Old Mac line ends, a file whose size is no whole number of sectors.
    Put("odd.bin", Zeros(10) + std::string(6, '\0'));
    Put("odd.cue", "FILE odd.bin BINARY\r  TRACK 01 AUDIO\r    INDEX 01 00:00:00\r");
    // Of the six spare bytes four are kept: one stereo 16-bit sample takes four bytes, and the
    // rest is no full sample.
    EXPECT_EQ(Read("odd.cue"), "1 odd.bin @0 10+4;");
}

TEST_F(CueSheetTest, SheetsThatCannotBePlayedSayWhy) {
    Put("a.bin", Zeros(300));
    // The right layout with the wrong sample rate, so the rate alone is the reason for the
    // refusal.
    Put("a.wav", korvo_test::WaveFile(Zeros(10), 48000));
    Put("a.flac", "fLaC\0\0\0\x22" + std::string(100, '\0'));
    // Opens track 1 without any index; the rows add the index lines that are wrong.
    const std::string head = "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n";
    // a.bin has 300 sectors, so a track at 00:04:00 (4 times 75) starts exactly at its end and is
    // refused too, as it would have no bytes.
    struct Row {
        std::string sheet, reason;
    } rows[] = {
        {"FILE \"gone.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
         "the file \"gone.bin\" it names is missing"},
        {head + "    INDEX 00 00:00:00\n", "track 1 has no INDEX 01"},
        {head + "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:01:00\n", "track 2 has no INDEX 01"},
        {head + "    INDEX 01 00:02:00\n  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n",
         "the indexes of track 2 go backwards"},
        {head + "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:02:00\n    INDEX 01 00:01:00\n",
         "the indexes of track 2 go backwards"},
        {head + "    INDEX 01 00:01:00\n    INDEX 02 00:00:10\n", "the indexes of track 1 go backwards"},
        {head + "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 763:38:00\n",
         "track 2 has an index beyond any disc"},
        {head + "    INDEX 01 00:04:00\n", "track 1 starts after the end of \"a.bin\""},
        {"FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
         "\"a.wav\" is not CD audio (16-bit stereo at 44.1 kHz)"},
        {"FILE \"a.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
         "\"a.flac\" is not CD audio (16-bit stereo at 44.1 kHz)"},
        {"FILE \"a.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n", "it holds no audio track"},
        {"just some notes\nabout a disc\n", "it is not a cue sheet"},
        {std::string("FILE \"a.bin\" BINARY\n\0\0\0", 24), "it is not a cue sheet"},
    };
    // Each row overwrites the same file, so no sheet is left over for the next one.
    for (const Row& row : rows) {
        Put("bad.cue", row.sheet);
        EXPECT_EQ(Read("bad.cue"), "refused: " + row.reason) << row.sheet;
    }
    EXPECT_EQ(Read("none.cue"), "refused: the cue sheet is missing");
    CString text;
    Put("bad.cue", rows[0].sheet);
    const CString path = CString::FromUtf8((dir / "bad.cue").string());
    EXPECT_FALSE(CheckCueSheet(path, text));
    // The reason is set into a full sentence with the sheet's path, ready to be shown to the user.
    EXPECT_EQ(text, u"Cannot play " + path + u": the file \"gone.bin\" it names is missing.");
    // A refused sheet gives no tracks at all, not the ones read before the error.
    EXPECT_TRUE(GetAudioCdTracks(path).empty());
}

/// The tracks' lengths in sectors as cd-info reads the sheet (libcdio looks for BASE.bin).
std::vector<long> CdInfoLengths(const std::string& cue) {
    std::vector<long> starts;
    // The error output is joined in, so that it is read through the pipe and does not appear among
    // the test's own output. The single quotes allow spaces in the path.
    const std::string cmd =
        "cd-info --no-header --no-device-info --no-disc-mode --no-cddb --cue-file '" + cue + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    char line[512];
    // Matches a row of the track table: number, time as minutes, seconds and frames, then the
    // start sector, which is the second group.
    const std::regex row(R"(^\s*(\d+): \d\d:\d\d:\d\d\s+(\d+) )");
    while (fgets(line, sizeof line, p)) {
        std::cmatch m;
        if (std::regex_search(line, m, row)) starts.push_back(std::stol(m[2]));
    }
    pclose(p);
    std::vector<long> lengths;
    // A length is the distance to the next start. The last row is the lead-out, so three tracks
    // need four starts; with fewer than two starts the list stays empty.
    for (std::size_t i = 1; i < starts.size(); ++i) lengths.push_back(starts[i] - starts[i - 1]);
    return lengths;
}

TEST_F(CueSheetTest, SingleFileSheetsAgreeWithCdInfo) {
    // Without the tool there is nothing to compare with, so the test is skipped and does not fail.
    if (std::system("command -v cd-info >/dev/null 2>&1") != 0) GTEST_SKIP() << "cd-info is not installed";
    const char* sheets[] = {
        "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n"
        "  TRACK 03 AUDIO\n    INDEX 01 00:04:00\n",
        "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:01:12\n    INDEX 01 00:02:33\n"
        "  TRACK 03 AUDIO\n    INDEX 00 00:03:00\n    INDEX 01 00:04:01\n    INDEX 02 00:04:40\n",
        "  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:00:32\n  TRACK 02 AUDIO\n    INDEX 01 00:05:00\n",
    };
    // The name must be that of the sheet with .bin, or cd-info would not find it. With 457 sectors
    // the first sheet gives 150, 150 and 157, the second 183, 118 and 156, and the third 343 and
    // 82, as its first track starts at sector 32.
    Put("disc.bin", Zeros(457));
    for (const char* body : sheets) {
        Put("disc.cue", std::string("REM COMMENT \"test\"\r\nFILE \"disc.bin\" BINARY\r\n") + body);
        CCueSheet sheet;
        std::string error;
        ASSERT_TRUE(ReadCueSheet((dir / "disc.cue").string(), sheet, error)) << error;
        std::vector<long> ours;
        // Bytes are turned into sectors, the unit in which cd-info gives the starts.
        for (const CCueTrack& t : sheet.tracks) ours.push_back(static_cast<long>(t.nLength / kSectorBytes));
        EXPECT_EQ(ours, CdInfoLengths((dir / "disc.cue").string())) << body;
    }
}

}  // namespace
