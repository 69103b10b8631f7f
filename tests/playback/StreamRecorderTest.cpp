// Saving a stream's bytes: ICY metadata taken out at any buffer boundary, the file starting at a
// whole frame, write failures, and the recording's file name and folder.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/dshow/StreamRecorder.h"
#include "playback/RecordingFile.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz, no padding: 417 bytes a frame.
Bytes Mp3Frame(std::uint8_t fill) {
    Bytes frame(417, fill);
    frame[0] = 0xFF;
    frame[1] = 0xFB;
    frame[2] = 0x90;
    frame[3] = 0x00;
    return frame;
}

// ADTS, AAC LC, 44.1 kHz, stereo, a frame of the given length.
Bytes AdtsFrame(std::size_t length, std::uint8_t fill) {
    Bytes frame(length, fill);
    const std::uint8_t header[7] = {0xFF,
                                    0xF1,
                                    0x50,
                                    static_cast<std::uint8_t>(0x80 | ((length >> 11) & 3)),
                                    static_cast<std::uint8_t>((length >> 3) & 0xFF),
                                    static_cast<std::uint8_t>(((length & 7) << 5) | 0x1F),
                                    0xFC};
    std::copy(std::begin(header), std::end(header), frame.begin());
    return frame;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// The stream as an ICY server sends it: a metadata block after every interval bytes of audio.
Bytes WithIcy(const Bytes& audio, std::size_t interval) {
    Bytes out;
    const std::string meta = "StreamTitle='Song';";
    for (std::size_t at = 0, n = 0; at < audio.size(); at += interval, ++n) {
        const std::size_t take = std::min(interval, audio.size() - at);
        out.insert(out.end(), audio.begin() + static_cast<std::ptrdiff_t>(at),
                   audio.begin() + static_cast<std::ptrdiff_t>(at + take));
        if (take < interval) break;
        if (n % 2 == 0) {
            out.push_back(0);  // no news
        } else {
            std::string block = meta;
            block.resize((block.size() + 15) / 16 * 16, '\0');
            out.push_back(static_cast<std::uint8_t>(block.size() / 16));
            out.insert(out.end(), block.begin(), block.end());
        }
    }
    return out;
}

class StreamRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("korvo-recorder-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(StreamRecorderTest, FrameLengthsOfValidAndInvalidHeaders) {
    struct Row {
        Bytes header;
        CStreamRecorder::Format format;
        std::size_t length;
    };
    const Row rows[] = {
        {{0xFF, 0xFB, 0x90, 0x00}, CStreamRecorder::Format::Mp3, 417},         // MPEG-1 III 128k 44.1k
        {{0xFF, 0xFB, 0x92, 0x00}, CStreamRecorder::Format::Mp3, 418},         // padded
        {{0xFF, 0xF3, 0x84, 0x00}, CStreamRecorder::Format::Mp3, 192},         // MPEG-2 III 64k 24k
        {{0xFF, 0xFD, 0x94, 0x00}, CStreamRecorder::Format::Mp3, 480},         // MPEG-1 II 160k 48k
        {{0xFF, 0xFB, 0xF0, 0x00}, CStreamRecorder::Format::Mp3, 0},           // bitrate index 15
        {{0xFF, 0xFB, 0x0C, 0x00}, CStreamRecorder::Format::Mp3, 0},           // free format, rate 3
        {{0xFF, 0xEB, 0x90, 0x00}, CStreamRecorder::Format::Mp3, 0},           // reserved version
        {{0xFE, 0xFB, 0x90, 0x00}, CStreamRecorder::Format::Mp3, 0},           // no sync
        {AdtsFrame(371, 0), CStreamRecorder::Format::Aac, 371},                //
        {{0xFF, 0xF1, 0x50, 0x80}, CStreamRecorder::Format::Aac, 0},           // too short to tell
        {{0xFF, 0xFB, 0x90, 0x00, 0, 0, 0}, CStreamRecorder::Format::Aac, 0},  // an MP3 header is no ADTS
    };
    for (const Row& r : rows)
        EXPECT_EQ(CStreamRecorder::FrameLength(r.format, r.header.data(), r.header.size()), r.length)
            << std::hex << int(r.header[1]) << " " << int(r.header[2]);
}

TEST_F(StreamRecorderTest, IcyBlocksGoAndTheFileStartsAtAWholeFrameWhateverTheBufferSizes) {
    // Frames, with a header-looking false sync inside frame 7 (no frame follows it where it
    // says); the recording starts in frame 7, before the false sync.
    Bytes audio;
    for (int i = 0; i < 40; ++i) audio = Concat({audio, Mp3Frame(static_cast<std::uint8_t>(i))});
    const std::uint8_t falseSync[4] = {0xFF, 0xFB, 0x90, 0x00};
    std::copy(std::begin(falseSync), std::end(falseSync), audio.begin() + 3000);
    const std::size_t interval = 1000;
    const Bytes stream = WithIcy(audio, interval);
    for (std::size_t chunk : {1u, 7u, 999u, 1000u, 1001u, 4096u}) {
        CStreamRecorder recorder;
        recorder.Reset(interval);
        const fs::path file = dir / ("chunk" + std::to_string(chunk) + ".mp3");
        // the first 3000 stream bytes go by before recording starts
        std::size_t at = 0;
        for (; at < 3000; at += std::min(chunk, 3000 - at))
            recorder.Feed(stream.data() + at, std::min(chunk, 3000 - at));
        ASSERT_EQ(recorder.Start(file.string(), CStreamRecorder::Format::Mp3, true), 0);
        for (; at < stream.size(); at += chunk) recorder.Feed(stream.data() + at, std::min(chunk, stream.size() - at));
        EXPECT_EQ(recorder.Stop(), 0);
        // 3000 stream bytes held 2966 audio bytes (after two metadata blocks, one of them long):
        // the file is the audio from the next frame start on, frame 8
        const std::string got = ReadFile(file);
        const std::size_t firstFrame = 8 * 417;
        const std::string want(audio.begin() + static_cast<std::ptrdiff_t>(firstFrame), audio.end());
        EXPECT_EQ(got.size(), want.size()) << chunk;
        EXPECT_TRUE(got == want) << chunk;
        EXPECT_EQ(recorder.BytesWritten(), want.size());
    }
}

TEST_F(StreamRecorderTest, AdtsStreamsAndAFalseSyncAtTheStart) {
    // a false header that says 7 bytes, where no header follows
    const Bytes audio = Concat({Bytes{0x12, 0xFF, 0xF1, 0x50, 0x80, 0x00, 0xFF, 0xFC, 0x34}, AdtsFrame(300, 1),
                                AdtsFrame(310, 2), AdtsFrame(320, 3)});
    CStreamRecorder recorder;
    recorder.Reset(0);
    const fs::path file = dir / "a.aac";
    ASSERT_EQ(recorder.Start(file.string(), CStreamRecorder::Format::Aac, true), 0);
    recorder.Feed(audio.data(), audio.size());
    EXPECT_EQ(recorder.Stop(), 0);
    EXPECT_EQ(ReadFile(file), std::string(audio.begin() + 9, audio.end()));
}

TEST_F(StreamRecorderTest, NoFileWithoutBytesAndNoFileReplaced) {
    const fs::path file = dir / "empty.mp3";
    {
        CStreamRecorder recorder;
        ASSERT_EQ(recorder.Start(file.string(), CStreamRecorder::Format::Mp3, true), 0);
        const Bytes noise(5000, 0x11);
        recorder.Feed(noise.data(), noise.size());
        // a kill now leaves nothing: the file has no name before its first bytes
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(recorder.Stop(), 0);
        EXPECT_FALSE(fs::exists(file)) << "nothing saved, nothing left";
    }
    {
        CStreamRecorder recorder;
        ASSERT_EQ(recorder.Start(file.string(), CStreamRecorder::Format::Mp3, true), 0);
        const Bytes audio = Concat({Mp3Frame(1), Mp3Frame(2), Mp3Frame(3)});
        recorder.Feed(audio.data(), audio.size());
        for (int i = 0; i < 200 && recorder.BytesWritten() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(ReadFile(file).size(), audio.size()) << "the name comes with the bytes, before the end";
        EXPECT_EQ(recorder.Stop(), 0);
        fs::remove(file);
    }
    std::ofstream(file) << "keep";
    CStreamRecorder recorder;
    EXPECT_EQ(recorder.Start(file.string(), CStreamRecorder::Format::Mp3, true), EEXIST);
    EXPECT_EQ(recorder.Start((dir / "none" / "x.mp3").string(), CStreamRecorder::Format::Mp3, true), ENOENT);
    EXPECT_EQ(ReadFile(file), "keep");
}

TEST_F(StreamRecorderTest, AWriteFailureStopsTakingBytesAndIsToldOnce) {
    CStreamRecorder recorder;
    std::atomic<int> told{0}, err{0};
    recorder.SetFailureCallback([&](int e) {
        err = e;
        ++told;
    });
    ASSERT_EQ(recorder.Start("/dev/full", CStreamRecorder::Format::Mp3, false), 0);
    const Bytes audio = Concat({Mp3Frame(1), Mp3Frame(2), Mp3Frame(3)});
    recorder.Feed(audio.data(), audio.size());
    for (int i = 0; i < 200 && recorder.IsRecording(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(recorder.IsRecording());
    recorder.Feed(audio.data(), audio.size());  // taken no more
    EXPECT_EQ(recorder.Stop(), ENOSPC);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(err, ENOSPC);
    // and it can record again afterwards
    const fs::path file = dir / "again.mp3";
    ASSERT_EQ(recorder.Start(file.string(), CStreamRecorder::Format::Mp3, true), 0);
    recorder.Feed(audio.data(), audio.size());
    EXPECT_EQ(recorder.Stop(), 0);
    EXPECT_EQ(ReadFile(file).size(), audio.size());
}

TEST(RecordingFile, NamesAreSafeAndBounded) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 18;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 1;
    struct Row {
        const char* station;
        std::string file;
    };
    const std::string stamp = " 2026-12-18 23-59-01.mp3";
    const Row rows[] = {
        {"Station Name", "Station Name" + stamp},
        {"AC/DC Radio \\ Rock", "AC-DC Radio - Rock" + stamp},
        {"..hidden", "hidden" + stamp},
        {" . /etc/passwd", "-etc-passwd" + stamp},
        {"Two\nLines\t", "Two Lines" + stamp},
        {"", "Recording" + stamp},
        {"...", "Recording" + stamp},
        {"Caf\xC3\xA9 Ol\xC3\xA9", "Caf\xC3\xA9 Ol\xC3\xA9" + stamp},
        // format controls go: a right-to-left override would show "gpj.exe" as "exe.jpg"
        {"\xE2\x80\xAEgpj.exe", "gpj.exe" + stamp},
        {"Radio\xE2\x80\x8B\xE2\x81\xA6 One\xEF\xBB\xBF", "Radio One" + stamp},
        {"\xE2\x80\xAE", "Recording" + stamp},
    };
    for (const Row& r : rows)
        EXPECT_EQ(RecordingFileName(CString::FromUtf8(r.station), t, u"mp3").ToUtf8(), r.file) << r.station;
    // a long name is cut at 120 bytes, between characters
    std::string longName;
    for (int i = 0; i < 100; ++i) longName += "\xC3\xA9";  // two bytes each
    longName = "x" + longName;
    const std::string cut = RecordingFileName(CString::FromUtf8(longName), t, u"aac").ToUtf8();
    EXPECT_EQ(cut, longName.substr(0, 119) + " 2026-12-18 23-59-01.aac");
}

TEST_F(StreamRecorderTest, ANewPathNeverNamesAnExistingFile) {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mday = 1;
    const CString folder = CString::FromUtf8(dir.string());
    const std::string first = NewRecordingPath(folder, u"Radio", t, u"mp3").ToUtf8();
    EXPECT_EQ(first, (dir / "Radio 2026-01-01 00-00-00.mp3").string());
    std::ofstream(first) << "1";
    const std::string second = NewRecordingPath(folder, u"Radio", t, u"mp3").ToUtf8();
    EXPECT_EQ(second, (dir / "Radio 2026-01-01 00-00-00 (2).mp3").string());
    std::ofstream(second) << "2";
    EXPECT_EQ(NewRecordingPath(folder, u"Radio", t, u"mp3").ToUtf8(),
              (dir / "Radio 2026-01-01 00-00-00 (3).mp3").string());

    // the folder is made when missing; a file in its way is said
    CString error;
    EXPECT_TRUE(EnsureFolder(CString::FromUtf8((dir / "a" / "b").string()), error));
    EXPECT_TRUE(fs::is_directory(dir / "a" / "b"));
    EXPECT_FALSE(EnsureFolder(CString::FromUtf8((dir / "Radio 2026-01-01 00-00-00.mp3" / "c").string()), error));
    EXPECT_EQ(error.ToUtf8(), "Not a directory");
}

// GLib reads the user-dirs file once per process: each case runs in a process of its own with
// HOME and XDG_CONFIG_HOME in a temporary folder (never the user's own).
TEST(RecordingFileDeathTest, TheMusicFolderComesFromTheUserDirsFileElseHomeMusic) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path home = fs::temp_directory_path() / ("korvo-home-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "config");
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = oldConfig ? oldConfig : "";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    auto expectFolder = [](const std::string& want) {
        EXPECT_EXIT(std::exit(GetMusicFolder().ToUtf8() == want ? 0 : 1), ::testing::ExitedWithCode(0), "") << want;
    };
    std::ofstream(home / "config" / "user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Sounds\"\n";
    expectFolder((home / "Sounds").string());
    std::ofstream(home / "config" / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n";
    expectFolder((home / "Music").string());
    std::ofstream(home / "config" / "user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/\"\n";  // switched off
    expectFolder((home / "Music").string());
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
    if (oldConfig)
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(home);
}

}  // namespace
