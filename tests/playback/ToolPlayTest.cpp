// korvo-tool play, run as a process in a folder whose settings name fake sinks.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "PlaybackTestSupport.h"
#include "tests/support/CdImages.h"

namespace {

// One finished run of the tool. RunTool fills it from a shell pipe, and the tests then judge the
// run by two things alone: whether the status is zero, and the text of the output. That text holds
// stdout and stderr together in the order they were written, so a test can also check which line
// came first.
struct ToolRun {
    // Stays -1 when the folder or the pipe could not be made. Otherwise it is the raw wait status
    // from pclose, not the exit code: an exit code of 1 reads 256 here, so tests compare it with 0
    // only.
    int status = -1;
    std::string output;
};

// With sync=true the sinks keep to the clock, so a four-second file takes about four seconds to
// play. Time limits and progress lines depend on that.
constexpr const char* kFakeSinks = "video_sink=fakesink sync=true\naudio_sink=fakesink sync=true\n";

/// The tool in a folder of its own with the settings given; env is put before the command
/// (e.g. "env -u DISPLAY").
ToolRun RunTool(const std::string& args, const std::string& settings = kFakeSinks, const std::string& env = "") {
    // mkdtemp replaces the six X's in place, so this has to be a writable array and not a pointer
    // to a literal.
    char tmpl[] = "/tmp/korvo-tool-play-XXXXXX";
    ToolRun run;
    if (!mkdtemp(tmpl)) return run;
    // The stream is a temporary, so the settings are flushed and closed at the end of this
    // statement, before the tool starts and reads them.
    std::ofstream(std::string(tmpl) + "/korvo.conf") << settings;
    // The shell splits args, so callers put quotes round a URL or a path holding spaces, | or &.
    // The tool runs inside the temporary folder, hence a file that has to outlive the run needs an
    // absolute path. A run that hangs is ended by timeout after 60 seconds and then gives a
    // non-zero status.
    std::string cmd = std::string("cd ") + tmpl + " && " + env +
                      " ASAN_OPTIONS=fast_unwind_on_malloc=0 timeout 60 " KORVO_TEST_OUT_DIR "/korvo-tool play " +
                      args + " 2>&1";
    if (FILE* p = popen(cmd.c_str(), "r")) {
        // A line longer than the buffer arrives in pieces, which the appending joins again.
        char buf[256];
        while (fgets(buf, sizeof buf, p)) run.output += buf;
        // Reading to the end of the pipe comes first; pclose then waits for the shell and yields
        // its status.
        run.status = pclose(p);
    }
    std::filesystem::remove_all(tmpl);
    return run;
}

TEST(ToolPlay, ReportsStreamsProgressAndCompletion) {
    ToolRun run = RunTool(MediaPath("av.mp4"));
    EXPECT_EQ(run.status, 0) << run.output;
    // rfind with position 0 can match only at the very start, so this asks for the first line of
    // the output and not just for a line somewhere in it.
    EXPECT_EQ(run.output.rfind("video=1 audio=1 duration=4\n", 0), 0u) << run.output;
    // Progress counts in thousandths: one second of four is 250, which this prefix matches.
    EXPECT_NE(run.output.find("\nprogress=2"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" seconds=1\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("seconds=3\n"), std::string::npos) << run.output;
    // The last nine characters are "complete" and its newline, so nothing may be printed after it.
    EXPECT_EQ(run.output.substr(run.output.size() - 9), "complete\n") << run.output;
}

TEST(ToolPlay, SeekAndTimeLimit) {
    // Half of a two-second file is second 1, and one more second of playing reaches second 2. The
    // limit ends the run there with status 0 but without "complete", which is kept for media that
    // reached its end.
    ToolRun run = RunTool("--seconds 1 --seek 500 " + MediaPath("a.mp3"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.rfind("video=0 audio=1 duration=2\n", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("seconds=2\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("complete"), std::string::npos) << run.output;
}

TEST(ToolPlay, SpeedPlaysFasterWhereTheMediaAllowsIt) {
    // two seconds at twice the speed reach the fourth second of the file
    ToolRun run = RunTool("--speed 2 --seconds 2 " + MediaPath("long.mp3"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("\nspeed=2\n"), std::string::npos) << run.output;
    // The last progress line tells how far playback came.
    const std::size_t last = run.output.rfind(" seconds=");
    ASSERT_NE(last, std::string::npos) << run.output;
    // The 9 skips " seconds=", and atoi stops at the line's end. Two seconds at double speed come
    // to about 4; 3 is accepted because the last line may be printed shortly before that.
    EXPECT_GE(std::atoi(run.output.c_str() + last + 9), 3) << run.output;
    // One value above the range, one below it, one that is no number, and an empty one. The quotes
    // keep the empty one as an argument of its own; without them the shell would drop it and the
    // media path would be taken for the speed.
    for (const char* bad : {"3", "0.25", "fast", ""}) {
        run = RunTool(std::string("--speed '") + bad + "' " + MediaPath("long.mp3"));
        EXPECT_NE(run.status, 0) << bad;
        EXPECT_EQ(run.output, "play: --speed takes 0.5 to 2\n") << bad;
    }
    // a live stream has no speed but its own
    CMediaServer server;
    ASSERT_TRUE(server.Running());
    run = RunTool("--speed 1.5 --seconds 5 '" + server.Url("icy/icy.mp3") + "'");
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("play: the speed of this media cannot change"), std::string::npos) << run.output;
}

TEST(ToolPlay, AudioTrackPlaysTheStreamChosen) {
    const std::string out = ::testing::TempDir() + "korvo-tool-audio-track.raw";
    // A file left by an earlier run must not be what gets measured.
    std::remove(out.c_str());
    // The switch comes once the graph runs, after the sound already queued: the end is heard.
    ToolRun run = RunTool("--audio-track 2 --seconds 4 " + MediaPath("dubbed.mkv"),
                          "video_sink=fakesink sync=true\naudio_sink=audio/x-raw,format=S16LE,channels=1,rate=8000 "
                          "! filesink sync=true buffer-mode=unbuffered location=" +
                              out + "\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("\naudio-track=2 Track 2: German, MPEG-4 AAC\n"), std::string::npos) << run.output;
    // The tone tells the tracks apart: anything from 836 to 924 Hz passes as the second one.
    EXPECT_NEAR(ToneOf(out, 0.5), 880, 880 * 0.05);
    std::remove(out.c_str());
    run = RunTool("--audio-track 3 " + MediaPath("dubbed.mkv"));
    EXPECT_NE(run.status, 0);
    // Lines printed before the message are skipped, but the message has to be the last thing in
    // the output. Tracks count from 1, so 3 is the first number out of range for two tracks.
    EXPECT_EQ(run.output.substr(run.output.find("play:")), "play: no sound track 3 to choose (the media has 2)\n")
        << run.output;
}

TEST(ToolPlay, NowPlayingLinesFollowTheStreamTitle) {
    CMediaServer server;
    ASSERT_TRUE(server.Running());
    // Four titles, two seconds each: plain, UTF-8, one with a line break inside, one with a
    // right-to-left override.
    ToolRun run =
        RunTool("--seconds 10 '" +
                server.Url("icy/icy.mp3?titles=First%20Song|Caf%C3%A9%20Ol%C3%A9|Two%0ALines|%E2%80%AEgpj.exe") + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<std::string> titles;
    std::size_t at = 0;
    // Collects the titles in the order printed; 12 is the length of "now-playing=". If the last
    // line had no newline, end would be npos, the title would run to the end of the text and the
    // next search would find nothing, ending the loop.
    while ((at = run.output.find("now-playing=", at)) != std::string::npos) {
        std::size_t end = run.output.find('\n', at);
        titles.push_back(run.output.substr(at + 12, end - at - 12));
        at = end;
    }
    // At least four, since ten seconds leave room after the fourth title; only the first four are
    // compared.
    ASSERT_GE(titles.size(), 4u) << run.output;
    EXPECT_EQ(titles[0], "First Song");
    EXPECT_EQ(titles[1], "Caf\xC3\xA9 Ol\xC3\xA9");
    // The line break became a space: a raw one would split the title over two lines and break the
    // one-line form of the output.
    EXPECT_EQ(titles[2], "Two Lines");
    // The override character is gone. Left in, it would make a terminal show this name as
    // "exe.jpg".
    EXPECT_EQ(titles[3], "gpj.exe");
    // A local file's own title tag is no news.
    run = RunTool(MediaPath("titled.mp3"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("now-playing="), std::string::npos) << run.output;
}

TEST(ToolPlay, FailurePrintsTheBoxText) {
    ToolRun run = RunTool(MediaPath("subs.mkv"));
    EXPECT_NE(run.status, 0);
    // Comparing the whole output also shows that no "video=" line was printed before the failure.
    EXPECT_EQ(run.output, "ERROR - Media type not supported.\n");
    run = RunTool("--seek x " + MediaPath("a.mp3"));
    EXPECT_NE(run.status, 0);
}

TEST(ToolPlay, AFailureSaysItsCauseOnOneLine) {
    CMediaServer server;
    ASSERT_TRUE(server.Running());
    struct Case {
        // The line includes its newline and is compared with the whole output, so a second line of
        // explanation would fail the test too.
        std::string target, line;
    };
    const Case cases[] = {
        {MediaPath("garbage.bin"),
         "File Source Error - could not open " + MediaPath("garbage.bin") + ": Could not determine type of stream.\n"},
        {MediaPath("none.mp3"), "File Source Error - could not open " + MediaPath("none.mp3") + ": No such file\n"},
        // a stream is not called a file
        {server.Url("none.mp3"), "Could not open the stream " + server.Url("none.mp3") + ": Not Found\n"},
    };
    for (const Case& c : cases) {
        ToolRun run = RunTool("'" + c.target + "'");
        EXPECT_NE(run.status, 0) << c.target;
        EXPECT_EQ(run.output, c.line);
    }
}

TEST(ToolPlay, AnOutputThatCannotOpenIsLeftOutAndSaidOnce) {
    // A sound card that is not there: the picture plays, and the clock with it.
    ToolRun run = RunTool(MediaPath("av.mp4"), "video_sink=fakesink sync=true\naudio_sink=alsasink device=hw:97,0\n");
    // A missing output does not count as a failure: the status stays 0. The notice comes before
    // the stream line, and audio=1 there speaks of the media's stream, not of whether it can be
    // heard.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.rfind("No sound output: Could not open audio device for playback.\nvideo=1 audio=1 ", 0), 0u)
        << run.output;
    EXPECT_NE(run.output.find("seconds=3\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - 9), "complete\n") << run.output;
    // No display, the default picture output: the sound of the video plays.
    run = RunTool(MediaPath("av.mp4"), "audio_sink=fakesink sync=true\n", "env -u DISPLAY");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.rfind("No picture: Could not initialise X output\nvideo=1 audio=1 ", 0), 0u) << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - 9), "complete\n") << run.output;
    EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so a missing
// recording shows up as one of size zero.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// The bytes are a stretch of the file the server sends round and round: as received, not
/// re-encoded, nothing added (no ICY metadata), nothing left out; a frame header first.
void ExpectStretchOfStream(const std::string& bytes, const char* name = "icy.mp3") {
    // A failed ASSERT leaves only this helper; the calling test is marked failed but runs on.
    ASSERT_GT(bytes.size(), 4u);
    const bool aac = std::string(name).find(".aac") != std::string::npos;
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    // Both formats begin a frame with a run of set bits. For MP3 the top three bits of the second
    // byte belong to it: 0xFB & 0xE0 is 0xE0. For AAC the mask also keeps the two layer bits,
    // which must be zero, and ignores the version and checksum bits: 0xF1 and 0xF9 both give 0xF0,
    // while an MP3's 0xFB gives 0xF2 and fails.
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]) & (aac ? 0xF6 : 0xE0), aac ? 0xF0 : 0xE0);
    EXPECT_EQ(bytes.find("StreamTitle="), std::string::npos);
    const std::string source = ReadFile(MediaPath(name));
    // A recording may begin anywhere in the source and wrap round several times, so the source is
    // repeated past the recording's length. With 100 bytes of source and 250 recorded from offset
    // 90, the stretch ends at 340, and the text built here is 500 long.
    std::string looped;
    while (looped.size() < bytes.size() + 2 * source.size()) looped += source;
    EXPECT_NE(looped.find(bytes), std::string::npos);
}

// Gives each recording test an empty folder and a server of its own. The server is a member, so it
// is constructed before SetUp asks whether it runs.
class ToolRecord : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/korvo-tool-record-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_TRUE(server.Running());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The quotes are part of the result, because queries hold | and &, which the shell would
    // otherwise take as a pipe and a background job.
    std::string Icy(const std::string& query) const { return "'" + server.Url(("icy/icy.mp3?" + query).c_str()) + "'"; }
    std::string dir;
    CMediaServer server;
};

TEST_F(ToolRecord, SavesTheAudioAsReceivedUntilTheTimeIsUpAndTheFilePlays) {
    const std::string file = dir + "/Radio.mp3";
    ToolRun run = RunTool("--record " + file + " --seconds 4 " + Icy("titles=One|Two&period=1"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("\nrecording=" + file + " type=mp3\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\nnow-playing=Two\n"), std::string::npos) << run.output;
    const std::string bytes = ReadFile(file);
    // The count the tool prints has to equal the size of the file on disk.
    EXPECT_NE(run.output.find("\nrecorded=" + file + " bytes=" + std::to_string(bytes.size()) + "\n"),
              std::string::npos)
        << run.output;
    EXPECT_GT(bytes.size(), 16000u) << "more than two of the four seconds";
    ExpectStretchOfStream(bytes);
    // longer playing, a longer file
    const std::string longer = dir + "/Longer.mp3";
    EXPECT_EQ(RunTool("--record " + longer + " --seconds 7 " + Icy("")).status, 0);
    // At the 8000 bytes a second implied above, three more seconds bring about 24000 bytes; asking
    // for 16000 leaves a second for connecting.
    EXPECT_GT(ReadFile(longer).size(), bytes.size() + 16000);

    ToolRun again = RunTool(file);
    EXPECT_EQ(again.status, 0) << again.output;
    // The duration is left open, as it depends on how much arrived.
    EXPECT_EQ(again.output.rfind("video=0 audio=1 duration=", 0), 0u) << again.output;
    EXPECT_EQ(again.output.substr(again.output.size() - 9), "complete\n") << again.output;
}

TEST_F(ToolRecord, AnAacStationIsSavedAsAac) {
    const std::string file = dir + "/Radio.aac";
    ToolRun run =
        RunTool("--record " + file + " --seconds 3 '" + server.Url("icy/icy.aac?titles=One|Two&period=1") + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("\nrecording=" + file + " type=aac\n"), std::string::npos) << run.output;
    ExpectStretchOfStream(ReadFile(file), "icy.aac");
    ToolRun again = RunTool(file);
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_NE(again.output.find("complete\n"), std::string::npos) << again.output;
}

TEST_F(ToolRecord, TheEndOfTheStreamEndsTheRecording) {
    const std::string file = dir + "/Ends.mp3";
    // No --seconds here: the server ends the stream, and that alone has to end the run.
    ToolRun run = RunTool("--record " + file + " " + Icy("blocks=4"));
    EXPECT_EQ(run.status, 0) << run.output;
    const std::size_t recorded = run.output.find("\nrecorded=" + file);
    EXPECT_NE(recorded, std::string::npos) << run.output;
    // The recording is finished and its size reported before the end of playback is announced.
    EXPECT_LT(recorded, run.output.find("\ncomplete\n")) << run.output;
    ExpectStretchOfStream(ReadFile(file));
}

TEST_F(ToolRecord, AStreamThatStallsIsAConnectionLostNotAnEnd) {
    // The server stops sending after two seconds and holds the connection open.
    const std::string file = dir + "/Stalls.mp3";
    ToolRun run = RunTool("--record " + file + " " + Icy("stall=2"));
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("complete"), std::string::npos) << run.output;
    const std::size_t ended = run.output.find("\nrecording-ended=Connection lost: ");
    ASSERT_NE(ended, std::string::npos) << run.output;
    EXPECT_GT(run.output.find("\nrecorded=" + file + " bytes="), run.output.find("\nrecording=")) << run.output;
    const std::size_t last = run.output.rfind("Connection lost: ");
    EXPECT_GT(last, ended) << run.output;
    // The last mention of the lost connection runs to the final newline of the output, so the
    // message keeps to one line and nothing follows it.
    EXPECT_EQ(run.output.find('\n', last), run.output.size() - 1) << "one line, ended: " << run.output;
    ExpectStretchOfStream(ReadFile(file));
}

TEST_F(ToolRecord, AKilledRecordingLeavesNoEmptyFile) {
    // Killed while recording: after two seconds of audio, the file holds what came; when the
    // stream stalls before the recording starts, no file is there at all.
    std::ofstream(dir + "/korvo.conf") << kFakeSinks;
    // Does not go through RunTool, which waits for the tool to end by itself. SIGKILL cannot be
    // caught, so the tool gets no chance to flush or tidy up, and the folder shows what was on
    // disk at that moment.
    auto killedAfter = [&](const std::string& file, const std::string& query, int seconds) {
        const std::string cmd = "cd '" + dir + "' && timeout -s KILL " + std::to_string(seconds) +
                                " " KORVO_TEST_OUT_DIR "/korvo-tool play --record '" + file + "' " + Icy(query) +
                                " >/dev/null 2>&1";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const std::string flowing = dir + "/Flowing.mp3";
    // 137 is 128 plus 9, the number of SIGKILL: the tool was still running when its time was up
    // and had not given up earlier.
    EXPECT_EQ(killedAfter(flowing, "", 4), 137);
    ASSERT_TRUE(std::filesystem::exists(flowing));
    EXPECT_GT(std::filesystem::file_size(flowing), 4000u);
    ExpectStretchOfStream(ReadFile(flowing));
    // Tried three times under fresh names, since the moment the kill hits differs from run to run.
    for (int i = 0; i < 3; ++i) {
        const std::string stalled = dir + "/Stalled" + std::to_string(i) + ".mp3";
        EXPECT_EQ(killedAfter(stalled, "stall=1&rate=4000", 3), 137);
        // Passes when the file is absent or holds something. The existence test has to come first,
        // because file_size throws for a missing file.
        EXPECT_FALSE(std::filesystem::exists(stalled) && std::filesystem::file_size(stalled) == 0) << "an empty file";
    }
}

TEST_F(ToolRecord, FailuresSaySoAndAWriteFailureLetsPlaybackGoOn) {
    // a full disk: the recording stops, the titles go on
    ToolRun full = RunTool("--record /dev/full --seconds 4 " + Icy("titles=One|Two&period=1"));
    EXPECT_NE(full.status, 0);
    const std::size_t failed = full.output.find("\nrecording-failed=No space left on device\n");
    ASSERT_NE(failed, std::string::npos) << full.output;
    // Searching from the failure onwards proves that a title was still reported after it. The run
    // nevertheless ends with a non-zero status and repeats the cause.
    EXPECT_NE(full.output.find("\nnow-playing=", failed), std::string::npos) << full.output;
    EXPECT_NE(full.output.find("play: recording failed: No space left on device\n"), std::string::npos) << full.output;

    struct Case {
        std::string args, message;
    };
    std::ofstream(dir + "/exists.mp3") << "keep me";
    const Case cases[] = {
        {"--record " + dir + "/exists.mp3 " + Icy(""), "play: " + dir + "/exists.mp3 exists\n"},
        {"--record " + dir + "/none/x.mp3 " + Icy(""),
         "play: cannot record into " + dir + "/none/x.mp3: No such file or directory\n"},
        {"--record " + dir + "/file.mp3 " + MediaPath("a.mp3"), "play: this stream cannot be recorded\n"},
    };
    for (const Case& c : cases) {
        ToolRun run = RunTool(c.args);
        EXPECT_NE(run.status, 0) << c.args;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args << "\n" << run.output;
    }
    // The refusal left the old contents alone, and the local file that cannot be recorded left no
    // empty target behind.
    EXPECT_EQ(ReadFile(dir + "/exists.mp3"), "keep me");
    EXPECT_FALSE(std::filesystem::exists(dir + "/file.mp3"));
}

}  // namespace

TEST(ToolPlayDiscs, ADvdFolderReportsItsPlacesAndACdItsTracks) {
    const std::string discs = KORVO_TEST_DISCS;
    ToolRun dvd = RunTool(discs + "/DVD");
    EXPECT_EQ(dvd.status, 0) << dvd.output;
    // The first line knows the title the first-play program started; then each place in order.
    EXPECT_EQ(dvd.output.rfind("video=1 audio=1 duration=6\ntitle=0 chapter=0 domain=First Play\n"
                               "title=1 chapter=1 domain=Title\n",
                               0),
              0u)
        << dvd.output;
    // Each search starts where the last match began, so the lines must come in this order. It does
    // not start behind the match, because the newline closing one line is also the one that opens
    // the next pattern.
    std::size_t at = 0;
    for (const char* line : {"\ntitle=1 chapter=2 domain=Title\n", "\ntitle=1 chapter=3 domain=Title\n",
                             "\ntitle=1 chapter=3 domain=Stop\n", "\ncomplete\n"}) {
        at = dvd.output.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << dvd.output;
    }
    // Only key=value lines: the DVD libraries' notices (the encryption banner) go to the debug log.
    std::istringstream lines(dvd.output);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line == "complete" || (line.find('=') != std::string::npos && line.find('*') == std::string::npos))
            << line;

    // A seek inside the title that plays; a disc that starts in its menu has no duration yet.
    ToolRun seek = RunTool("--seek 500 " + discs + "/DVD");
    EXPECT_EQ(seek.status, 0) << seek.output;
    // Half of the title's six seconds is second 3. One second in would be 1000 / 6 = 166
    // thousandths, a value that appears only when the title plays from its start.
    EXPECT_NE(seek.output.find("\nseek=500 seconds=3\n"), std::string::npos) << seek.output;
    EXPECT_EQ(seek.output.find("progress=166"), std::string::npos) << "it started at the middle" << seek.output;
    EXPECT_NE(seek.output.find("\ncomplete\n"), std::string::npos) << seek.output;
    // The menu disc is optional; without its folder this part is skipped.
    if (std::filesystem::exists(discs + "/MENU")) {
        ToolRun menu = RunTool("--seconds 3 " + discs + "/MENU");
        EXPECT_EQ(menu.output,
                  "video=1 audio=1 duration=0\ntitle=0 chapter=0 domain=First Play\n"
                  "title=0 chapter=0 domain=Video Manager Menu\n");
    }

    ToolRun track = RunTool("--track 3 " + discs + "/cd.cue");
    EXPECT_EQ(track.status, 0) << track.output;
    EXPECT_EQ(track.output.rfind("video=0 audio=1 duration=2\n", 0), 0u) << track.output;
    EXPECT_NE(track.output.find("\ncomplete\n"), std::string::npos) << track.output;
    // A cue sheet can be addressed like a folder of tracks. --track leads to the same kind of
    // path, as the message for track 9 below shows.
    ToolRun cda = RunTool("--seconds 1 " + discs + "/cd.cue/Track01.cda");
    EXPECT_EQ(cda.status, 0) << cda.output;

    ToolRun missing = RunTool("--track 9 " + discs + "/cd.cue");
    EXPECT_NE(missing.status, 0);
    EXPECT_EQ(missing.output, "File Source Error - could not open " + discs +
                                  "/cd.cue/Track09.cda: the cue sheet has no audio track 9\n");
}

TEST(ToolPlayDiscs, ACueSheetPlaysTrackAfterTrackAndABrokenOneSaysWhy) {
    char tmpl[] = "/tmp/korvo-tool-cue-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    using namespace korvo_test;
    // Lengths are in CD frames, 75 to the second, so this track lasts one second.
    WriteFile(dir + "/one.wav", WaveFile(ToneSamples(440, 75)));
    WriteFile(dir + "/two.bin", ToneSamples(880, 150));
    // Track 2 starts at INDEX 01, 30 frames into two.bin. Of its 150 frames 120 remain, which is
    // 1.6 seconds and is reported as duration=1; counting from INDEX 00 would give 2.
    WriteFile(dir + "/My Disc.cue",
              "TITLE \"Disc\"\r\nFILE \"one.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"Morning\"\r\n"
              "    INDEX 01 00:00:00\r\nFILE \"two.bin\" BINARY\r\n  TRACK 02 AUDIO\r\n    PERFORMER \"Guest\"\r\n"
              "    TITLE \"Noon\"\r\n    INDEX 00 00:00:00\r\n    INDEX 01 00:00:30\r\n");
    ToolRun run = RunTool("'" + dir + "/My Disc.cue'");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::size_t first = run.output.find("track=Track01.cda title=Morning\nvideo=0 audio=1 duration=1\n");
    // The performer goes before the title only where the sheet names one: track 1 is plain
    // "Morning".
    const std::size_t second = run.output.find("\ntrack=Track02.cda title=Guest - Noon\nvideo=0 audio=1 duration=1\n");
    EXPECT_EQ(first, 0u) << run.output;
    EXPECT_NE(second, std::string::npos) << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - 10), "\ncomplete\n") << run.output;
    // The first "complete" is also the one that closes the output, so none was printed between the
    // tracks.
    EXPECT_EQ(run.output.find("complete"), run.output.size() - 9) << "once, after the last track";

    // A track of it alone, and the sheet refused once a file it names is gone.
    run = RunTool("--track 2 '" + dir + "/My Disc.cue'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.rfind("video=0 audio=1 duration=1\n", 0), 0u) << run.output;
    // Only the second track's file goes, yet the whole sheet is refused: no "video=" line appears,
    // so not even track 1 was started.
    std::filesystem::remove(dir + "/two.bin");
    run = RunTool("'" + dir + "/My Disc.cue'");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("Cannot play " + dir + "/My Disc.cue: the file \"two.bin\" it names is missing.\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("video="), std::string::npos) << run.output;
    // Asking for the track alone reports the same cause, but in the words used for a file that
    // cannot be opened.
    run = RunTool("--track 2 '" + dir + "/My Disc.cue'");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("File Source Error - could not open " + dir +
                              "/My Disc.cue/Track02.cda: the file \"two.bin\" it names is missing\n"),
              std::string::npos)
        << run.output;
    std::filesystem::remove_all(dir);
}
