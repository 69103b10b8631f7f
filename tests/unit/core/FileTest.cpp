/*
 * Exercises the platform layer's archives, files, file copying and thread primitives against the
 * real file system. The file tests work in a TempDir of their own, writing raw bytes with
 * WriteBytes, driving one class, then comparing what ReadBytes or a directory listing shows, so
 * the check does not depend on the class under test. Archive tests go through two helpers that
 * turn a string into its stored bytes and back. The replacement tests also count directory
 * entries, since a left-over temporary file would not show in the target's contents.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/core/Archive.h"
#include "platform/core/File.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/Sync.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {
using korvo_test::ReadBytes;
using korvo_test::TempDir;
using korvo_test::WriteBytes;

// The archive is closed before the file, and both before the read, because stored data may still
// sit in the archive's buffer until then.
std::string ArchiveBytes(const CString& s, const TempDir& dir) {
    CString name = dir.Str("s.bin");
    CFile f(name, CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&f, CArchive::store);
    ar << s;
    ar.Close();
    f.Close();
    return ReadBytes(name);
}

// Exceptions from the extraction pass straight to the caller; the tests for bad lengths depend on
// that.
CString ReadArchiveFromBytes(const std::string& bytes, const TempDir& dir) {
    CString name = dir.Str("r.bin");
    WriteBytes(name, bytes);
    CFile f(name, CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    CString s;
    ar >> s;
    return s;
}
}  // namespace

TEST(CArchive, StringLengthEscalation) {
    TempDir dir;
    // The mark FF FE FF announces 16-bit text and the length byte 0 follows. The explicit size 4
    // is needed because the literal holds a NUL.
    EXPECT_EQ(ArchiveBytes(CString(), dir), std::string("\xFF\xFE\xFF\x00", 4));
    std::string s254 = ArchiveBytes(CString(u'x', 254), dir);
    // 254 (FE) still fits the single length byte: 4 bytes of header plus 254 * 2 = 508 bytes of
    // text.
    EXPECT_EQ(s254.substr(0, 4), std::string("\xFF\xFE\xFF\xFE", 4));
    EXPECT_EQ(s254.size(), 4u + 508);
    std::string s255 = ArchiveBytes(CString(u'x', 255), dir);
    // FF in the length byte means that a 16-bit length follows, so 255 itself has to move up and
    // is stored as FF, then FF 00 in little-endian order.
    EXPECT_EQ(s255.substr(0, 6), std::string("\xFF\xFE\xFF\xFF\xFF\x00", 6));
    std::string big = ArchiveBytes(CString(u'x', 0xFFFE), dir);
    // 0xFFFE no longer goes in the 16-bit field: that field holds FF FF as an escape and the
    // 32-bit length FE FF 00 00 follows, 10 bytes before the text.
    EXPECT_EQ(big.substr(0, 10), std::string("\xFF\xFE\xFF\xFF\xFF\xFF\xFE\xFF\x00\x00", 10));
    for (CString s : {CString(), CString(u"Radio \u00e9"), CString(u'x', 255), CString(u'y', 0x10000)})
        EXPECT_EQ(ReadArchiveFromBytes(ArchiveBytes(s, dir), dir), s);
}

TEST(CArchive, ReadsEightBitStringsAndRefusesBadLengths) {
    TempDir dir;
    // Without the mark, the first byte is already the length and the text has one byte per
    // character.
    EXPECT_EQ(ReadArchiveFromBytes(std::string("\x03"
                                               "abc",
                                               4),
                                   dir),
              CString(u"abc"));
    EXPECT_EQ(ReadArchiveFromBytes(std::string("\x04"
                                               "caf\xe9",
                                               5),
                                   dir),
              CString(u"caf\u00e9"));
    // bit 31 set in a 32-bit length
    try {
        // FF and FF FF escape to the 32-bit length, whose bytes 00 00 00 80 give 0x80000000.
        ReadArchiveFromBytes(std::string("\xFF\xFF\xFF\x00\x00\x00\x80", 7), dir);
        FAIL() << "no exception";
    } catch (const CArchiveException& e) { EXPECT_EQ(e.m_cause, CArchiveException::arithmeticOverflow); }
    // a length longer than the file
    try {
        // The length 0x10 promises 16 characters, 32 bytes of 16-bit text, but only two bytes
        // remain.
        ReadArchiveFromBytes(std::string("\xFF\xFE\xFF\x10"
                                         "ab",
                                         6),
                             dir);
        FAIL() << "no exception";
    } catch (const CArchiveException& e) { EXPECT_EQ(e.m_cause, CArchiveException::endOfFile); }
}

// Fields and strings of every length class, through the smallest buffer, so each of them
// lands across a buffer boundary somewhere: the fast paths must hand over to the slow ones.
TEST(CArchive, FieldsAcrossBufferBoundaries) {
    TempDir dir;
    CString name = dir.Str("f.bin");
    std::vector<CString> strings;
    // The two added characters make each stored length n + 2: 254 becomes 256 with a 16-bit
    // length, and 0xFFFE becomes 0x10000 with a 32-bit one.
    for (int n : {0, 1, 7, 8, 63, 64, 65, 254, 255, 300, 0xFFFE})
        strings.push_back(CString(static_cast<char16_t>(u'a' + n % 26), n) + CString(u"é中"));
    {
        CFile f(name, CFile::modeCreate | CFile::modeWrite);
        // The first record takes 1 + 8 + 4 + 2 + 8 = 23 bytes, which does not divide 64, so fields
        // drift against the buffer edge.
        CArchive ar(&f, CArchive::store, 64);
        for (size_t i = 0; i < strings.size(); ++i)
            ar << static_cast<BYTE>(i) << strings[i] << static_cast<int>(-1 - static_cast<int>(i))
               << static_cast<WORD>(0xBEEF) << static_cast<ULONGLONG>(0x0102030405060708ull + i);
        ar.Close();
        f.Close();
    }
    // an 8-bit string (no mark) after the stored ones
    std::string bytes = ReadBytes(name) + std::string("\x05h\xe9llo", 6);
    WriteBytes(name, bytes);
    CFile f(name, CFile::modeRead);
    CArchive ar(&f, CArchive::load, 64);
    for (size_t i = 0; i < strings.size(); ++i) {
        BYTE b;
        CString s;
        int v;
        WORD w;
        ULONGLONG q;
        // The stream carries no field types, so the order and widths here must match the writing
        // loop exactly; one mismatch shifts all that follows.
        ar >> b >> s >> v >> w >> q;
        EXPECT_EQ(b, i);
        EXPECT_EQ(s, strings[i]) << "string " << i;
        EXPECT_EQ(v, -1 - static_cast<int>(i));
        EXPECT_EQ(w, 0xBEEF);
        EXPECT_EQ(q, 0x0102030405060708ull + i);
    }
    EXPECT_EQ(ar.ReadArchiveString(), CString(u"h\u00e9llo"));
    // Nothing left over shows that the reads consumed exactly what was written, so the next read
    // must fail for want of data.
    EXPECT_EQ(ar.BytesLeft(), 0u);
    int past;
    EXPECT_THROW(ar >> past, CArchiveException);
}

TEST(CFile, OpenFailureFillsExceptionAndMessage) {
    TempDir dir;
    CFile f;
    CFileException e;
    CString name = dir.Str("missing.dat");
    EXPECT_FALSE(f.Open(name, CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    // The recorder has to be alive before ReportError, so that the message is captured for the
    // checks below.
    CMessageBoxRecorder rec;
    e.ReportError();
    ASSERT_EQ(rec.Boxes().size(), 1u);
    EXPECT_EQ(rec.Boxes()[0].strText, name + u" was not found.");
}

TEST(CAtomicFile, TargetChangesOnlyOnCommit) {
    TempDir dir;
    CString name = dir.Str("KorvoContents.dat");
    WriteBytes(name, "old");
    {
        CAtomicFile f;
        ASSERT_TRUE(f.Open(name));
        f.Write("new data", 8);
        EXPECT_EQ(ReadBytes(name), "old");
        // destroyed without Commit: the write is dropped
    }
    EXPECT_EQ(ReadBytes(name), "old");
    // One entry means that the dropped write also took its temporary file with it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
    CAtomicFile f;
    ASSERT_TRUE(f.Open(name));
    f.Write("new", 3);
    f.Commit();
    EXPECT_EQ(ReadBytes(name), "new");
}

TEST(CAtomicFile, APipeIsWrittenAsItIsNotReplaced) {
    TempDir dir;
    const fs::path pipe = dir.path / "out.dat";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string got;
    // Opening a pipe for writing normally waits for a reader, so the reader must run on its own
    // thread before the Open below.
    std::thread reader([&] {
        std::FILE* in = std::fopen(pipe.c_str(), "rb");
        if (!in) return;
        char buf[64];
        // fread returns 0 once the writing end is closed, so the join below also depends on Commit
        // closing the pipe.
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) got.append(buf, n);
        std::fclose(in);
    });
    CAtomicFile f;
    ASSERT_TRUE(f.Open(CString::FromUtf8(pipe.string())));
    f.Write("through", 7);
    f.Commit();
    reader.join();
    EXPECT_EQ(got, "through");
    EXPECT_TRUE(fs::is_fifo(pipe)) << "the pipe stays a pipe";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1) << "no temporary file";
}

namespace {
// Sorted because directory iteration has no defined order and the callers compare whole lists.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

TEST(CAtomicFile, ALinkedTargetKeepsItsLinkAndLeftoversOfTheTargetGo) {
    TempDir dir;
    fs::create_directory(dir.path / "real");
    WriteBytes(dir.Str("real/lib.dat"), "old");
    // A relative link target is resolved from the link's own folder, so this points at
    // real/lib.dat inside the temporary folder.
    fs::create_symlink("real/lib.dat", dir.path / "link.dat");
    // leftovers of a killed writer: the target's go, other files' and look-alikes stay
    for (const char* name : {"real/lib.dat.tmp-a1B2c3", "real/lib.dat.tmp-zzzzzz", "real/other.dat.tmp-a1B2c3",
                             "real/lib.dat.tmp-short", "real/lib.dat.tmp-a1B2c3.bak"})
        WriteBytes(dir.Str(name), "stale");
    // Pass 0 writes through CAtomicFile and pass 1 through CStdioFile; both must write through the
    // link and leave the same names.
    for (int textFile = 0; textFile < 2; ++textFile) {
        SCOPED_TRACE(textFile);
        if (textFile) {
            CStdioFile f;
            ASSERT_TRUE(f.Open(dir.Str("link.dat"), CFile::modeCreate | CFile::modeWrite | CFile::typeText));
            f.WriteString(u"text");
            f.Close();
        } else {
            CAtomicFile f;
            ASSERT_TRUE(f.Open(dir.Str("link.dat")));
            f.Write("text", 4);
            f.Commit();
        }
        EXPECT_TRUE(fs::is_symlink(dir.path / "link.dat"));
        EXPECT_EQ(ReadBytes(dir.Str("real/lib.dat")), "text");
        // The two names with six characters after ".tmp-" are gone. "short" has five, the .bak
        // name has more, and other.dat's leftover belongs to a different target.
        EXPECT_EQ(Names(dir.path / "real"), (std::vector<std::string>{"lib.dat", "lib.dat.tmp-a1B2c3.bak",
                                                                      "lib.dat.tmp-short", "other.dat.tmp-a1B2c3"}));
    }
    // The folder-wide sweep is not tied to one target, so it takes other.dat's leftover, the one
    // remaining name of the full pattern.
    EXPECT_EQ(RemoveStaleTempFiles(dir.Str("real")), 1);
    EXPECT_EQ(Names(dir.path / "real"),
              (std::vector<std::string>{"lib.dat", "lib.dat.tmp-a1B2c3.bak", "lib.dat.tmp-short"}));
}

TEST(CStdioFile, ACreatedTextFileReplacesTheOldOneOnlyWhenClosed) {
    TempDir dir;
    CString name = dir.Str("export.m3u");
    WriteBytes(name, "old");
    {
        CStdioFile f;
        ASSERT_TRUE(f.Open(name, CFile::modeCreate | CFile::modeWrite | CFile::typeText));
        f.WriteString(u"half");
        f.Flush();
        // Flush does not publish the text: the target changes at Close, and this block ends
        // without one.
        EXPECT_EQ(ReadBytes(name), "old");
        // an exception unwinding past the writer drops the new text
    }
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{"export.m3u"});
    EXPECT_EQ(ReadBytes(name), "old");
    // appending writes in place; a device is written as it is
    {
        CStdioFile f;
        ASSERT_TRUE(f.Open(name, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::typeText));
        // Opening without truncation does not by itself append; the move to the end keeps "old" in
        // front of the "+".
        f.SeekToEnd();
        f.WriteString(u"+");
        f.Close();
    }
    EXPECT_EQ(ReadBytes(name), "old+");
    CStdioFile null;
    ASSERT_TRUE(null.Open(u"/dev/null", CFile::modeCreate | CFile::modeWrite | CFile::typeText));
    null.WriteString(u"x");
    null.Close();
    // a folder that cannot take the temporary file fails the open and leaves the target
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    CStdioFile ro;
    CFileException e;
    bool opened = ro.Open(name, CFile::modeCreate | CFile::modeWrite | CFile::typeText, &e);
    // Access is restored before any check, so a failing one cannot leave behind a folder that is
    // hard to clean up.
    fs::permissions(dir.path, fs::perms::owner_all);
    // Root ignores permission bits, so the open may succeed there. The content check below still
    // holds, as ro is not closed by then.
    if (geteuid() != 0) {
        EXPECT_FALSE(opened);
        EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    }
    EXPECT_EQ(ReadBytes(name), "old+");
}

TEST(CStdioFile, ReadsLinesOfEitherEnding) {
    TempDir dir;
    CString name = dir.Str("t.txt");
    // The last line has no line ending and must still be returned; its E9 byte is not valid UTF-8
    // and reads as U+00E9.
    WriteBytes(name, "one\r\ntwo\nthr\xe9");
    CStdioFile f(name, CFile::modeRead | CFile::typeText);
    CString line;
    std::vector<CString> lines;
    while (f.ReadString(line)) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], CString(u"one"));
    EXPECT_EQ(lines[1], CString(u"two"));
    EXPECT_EQ(lines[2], CString(u"thr\u00e9"));
}

TEST(Paths, CopyRefusesToOverwrite) {
    TempDir dir;
    CString a = dir.Str("a"), b = dir.Str("b");
    WriteBytes(a, "A");
    EXPECT_TRUE(CopyFileTo(a, b, true));
    WriteBytes(a, "changed");
    // With true as the last argument an existing destination makes the copy fail, so b keeps the
    // first "A".
    EXPECT_FALSE(CopyFileTo(a, b, true));
    EXPECT_EQ(ReadBytes(b), "A");
    EXPECT_FALSE(CopyFileTo(dir.Str("none"), dir.Str("c"), true));
    EXPECT_FALSE(FileExists(dir.Str("c")));
    // a sparse file: the same bytes, its holes kept, no temporary file left beside the copy
    const std::string data = std::string(70000, 'x') + std::string(140000, '\0') + "tail";
    WriteBytes(dir.Str("s"), data.substr(0, 70000));
    // Growing the file to 1 GiB adds a hole without writing data; "tail" then goes in at 70000 +
    // 140000 = 210000, matching data.
    fs::resize_file(dir.path / "s", 1u << 30);
    {
        // "r+b" updates in place, where "wb" would cut the file to nothing.
        std::FILE* f = std::fopen(dir.P("s").c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fseek(f, 210000, SEEK_SET);
        std::fwrite("tail", 1, 4, f);
        std::fclose(f);
    }
    ASSERT_TRUE(CopyFileTo(dir.Str("s"), dir.Str("t"), false));
    EXPECT_EQ(fs::file_size(dir.path / "t"), 1u << 30);
    struct stat st {};
    ASSERT_EQ(::stat(dir.P("t").c_str(), &st), 0);
    // st_blocks counts 512-byte units on Linux, so the limit is 1 MiB for a 1 GiB file; a copy
    // that filled the holes would far exceed it.
    EXPECT_LT(st.st_blocks, 2048);
    std::FILE* f = std::fopen(dir.P("t").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string head(data.size(), '\0');
    EXPECT_EQ(std::fread(head.data(), 1, head.size(), f), head.size());
    std::fclose(f);
    EXPECT_EQ(head, data);
    // The four entries are a, b, s and t; the failed copy to c left none.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 4);
}

TEST(Sync, AutoResetEventAndSuspendedThread) {
    CEvent ev;
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
    ev.SetEvent();
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);  // auto reset

    // Static, so that the lambda can use it without a capture and still convert to a plain thread
    // function.
    static int ran = 0;
    static int five = 5;
    ran = 0;
    CWinThread* t = AfxBeginThread(
        [](LPVOID p) -> UINT {
            ran = *static_cast<int*>(p);
            return 7;
        },
        &five, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    // Set while the thread is still suspended: with auto-delete on, the object could be gone when
    // the thread ends, yet the handle and exit code are used after that.
    t->m_bAutoDelete = FALSE;
    EXPECT_EQ(WaitForSingleObject(t->m_hThread, 20), WAIT_TIMEOUT);  // suspended
    t->ResumeThread();
    EXPECT_EQ(WaitForSingleObject(t->m_hThread, INFINITE), WAIT_OBJECT_0);
    // Read only after the wait has seen the thread end, so its write is complete.
    EXPECT_EQ(ran, 5);
    DWORD code = 0;
    t->GetExitCodeThread(code);
    EXPECT_EQ(code, 7u);
    delete t;
}
