/*
 * Checks reading PLS and M3U lists into media items, filing them under a topic of the contents
 * tree, and writing the tree back out as M3U. Input is written byte by byte into a temporary
 * folder, read through the playlist functions, and the items are flattened to strings for
 * comparison. Downloading is a callback argument, so these tests put a stub in its place and touch
 * no network. Readers report through three channels that the tests check together: the return
 * value, the item count and a message that is filled when a download fails.
 */
#include <gtest/gtest.h>

#include "files/Playlist.h"
#include "tests/support/TestSupport.h"

using namespace korvo_test;

namespace {

CExtensionArray Extensions() {
    CExtensionArray table;
    table.LoadDefaults();
    return table;
}

// "TYPE|name|url" per item
std::vector<std::string> Describe(const CMediaArray& items) {
    // One string per item lets a single EXPECT_EQ cover number, order, type, name and address, and
    // print both lists when they differ. Topic names and the favorite flag are not part of it and
    // need their own checks.
    std::vector<std::string> out;
    for (const auto& item : items)
        out.push_back(item.GetTypeCode().ToUtf8() + "|" + item.m_strName.ToUtf8() + "|" + item.m_strUrl.ToUtf8());
    return out;
}

// pls selects both the file name and the reader for bytes. The bytes are raw, since several cases
// mix Latin-1 and UTF-8, while the expected items are UTF-8 throughout.
struct PlaylistCase {
    const char* what;
    BOOL pls;
    std::string bytes;
    std::vector<std::string> items;  // empty: the read fails
};

// ADD_FAILURE marks the test as failed but does not stop it, so the stub still has to return;
// FALSE makes the reader see a failed download.
const PlaylistDownloader kNoDownload = [](const CString&, const CString&, CString*, DWORD) -> BOOL {
    ADD_FAILURE() << "a local playlist is never downloaded";
    return FALSE;
};

// Also builds local file items, despite its name: the type passed in decides. Topic names are left
// empty, so a caller that wants a certain topic adds them afterwards.
CMediaItem Stream(int type, const char16_t* name, const char16_t* url) {
    CMediaItem item;
    item.m_nType = type;
    item.m_strName = name;
    item.m_strUrl = url;
    return item;
}

}  // namespace

TEST(Playlist, RealWorldPlaylistsImport) {
    // Pairing example from the third PLS case: the bare File lines are u1 and u2, the bare Title
    // lines U1 and U2. U2 goes to u2 although File4 and Title4 stand between them, because
    // numbered keys pair separately. In the M3U cases a skipped rtsp or local entry uses up its
    // title, so "Camera" never reaches the next address. The literals split before an "e" must
    // stay split: a hex escape takes in all hex digits that follow, and "\x9Fe" would be one
    // escape.
    const std::vector<PlaylistCase> cases = {
        {"PLS with CR LF, a comma in a title, a host-only stream, a video stream",
         TRUE,
         "[playlist]\r\nNumberOfEntries=3\r\nFile1=http://a.example/stream\r\nTitle1=Radio A\r\nLength1=-1\r\n"
         "File2=http://b.example/b.mp3\r\nTitle2=B, with comma\r\nFile3=http://v.example/live.m3u8\r\n"
         "Title3=TV=3\r\nVersion=2\r\n",
         {"AUDU|Radio A|http://a.example/stream", "AUDU|B, with comma|http://b.example/b.mp3",
          "VIDU|TV=3|http://v.example/live.m3u8"}},
        {"PLS: TitleN names FileN, wherever it stands",
         TRUE,
         "[playlist]\nTitle3=Three\nFile1=http://1\nTitle1=One\nFile2=http://2\nFile3=http://3\n",
         {"AUDU|One|http://1", "AUDU|Unknown|http://2", "AUDU|Three|http://3"}},
        {"PLS: keys without a number pair in order; an empty title is Unknown",
         TRUE,
         "[playlist]\nFile=http://u1\nTitle=U1\nFile=http://u2\nFile4=http://4\nTitle4=\nTitle=U2\n",
         {"AUDU|U1|http://u1", "AUDU|U2|http://u2", "AUDU|Unknown|http://4"}},
        {"PLS with a UTF-8 signature, LF, Latin-1 and UTF-8 titles, a local file",
         TRUE,
         "\xEF\xBB\xBF[playlist]\nFile1=http://c.example/x.aac\nTitle1=Caf\xE9\nfile2=C:\\Music\\song.MP3\n"
         "TITLE2=Gr\xC3\xBC\xC3\x9F"
         "e\n",
         {"AUDU|Caf\xC3\xA9|http://c.example/x.aac",
          "AUDF|Gr\xC3\xBC\xC3\x9F"
          "e|C:\\Music\\song.MP3"}},
        {"PLS: a title holding \"file\" stays a title; lines without \"=\" and empty locations make nothing",
         TRUE,
         "[playlist]\nFile1=http://x\nFile2=\nTitle1=My file radio\nTitle2=first\nFile3 http://y\nFilename=z\n",
         {"AUDU|My file radio|http://x"}},
        {"PLS without entries", TRUE, "[playlist]\nNumberOfEntries=0\nVersion=2\n", {}},
        {"M3U with CR LF, commas in a title, a URL in capitals",
         FALSE,
         "#EXTM3U\r\n#EXTINF:-1,Station One\r\nhttp://one.example/live\r\n"
         "#EXTINF:-1,Artist - Song, Live\r\nHTTPS://TWO.EXAMPLE/A.MP3\r\n",
         {"AUDU|Station One|http://one.example/live", "AUDU|Artist - Song, Live|HTTPS://TWO.EXAMPLE/A.MP3"}},
        {"M3U: any duration names the next location; skipped entries take their title with them",
         FALSE,
         "#EXTM3U\n#EXTINF:123,Song\nhttp://a.example/1.mp3\n#EXTINF:-1,Local\nC:\\Music\\a.mp3\n"
         "#EXTINF:0,Camera\nrtsp://cam.example/live\n#EXTINF:-1,Next\n\n#EXTVLCOPT:network-caching=1000\n"
         "http://b.example/2\nhttp://c\n#EXTINF:-1,\nhttp://d\n",
         {"AUDU|Song|http://a.example/1.mp3", "AUDU|Next|http://b.example/2", "AUDU|Unknown|http://c",
          "AUDU|Unknown|http://d"}},
        {"M3U with a UTF-8 signature before a URL, no header, LF, Latin-1, no comma",
         FALSE,
         "\xEF\xBB\xBFhttp://first.example/s\n#EXTINF:-1 no comma\nhttp://second/\n#EXTINF:-1,Sch\xF6n\n"
         "http://third/\n",
         {"AUDU|Unknown|http://first.example/s", "AUDU|Unknown|http://second/", "AUDU|Sch\xC3\xB6n|http://third/"}},
        {"M3U with information lines indented by blanks and tabs",
         FALSE,
         "#EXTM3U\n\t#EXTINF:-1,Tabbed\n\t#EXTVLCOPT:network-caching=1000\nhttp://tab.example/s\n"
         "   #EXTINF:-1, Blanks\nhttp://blank.example/s\n \t #EXTINF:-1,Both\r\nhttp://both.example/s\r\n",
         {"AUDU|Tabbed|http://tab.example/s", "AUDU| Blanks|http://blank.example/s",
          "AUDU|Both|http://both.example/s"}},
        {"M3U with only local files", FALSE, "#EXTM3U\n#EXTINF:-1,a\nC:\\a.mp3\n", {}},
        {"empty file", FALSE, "", {}},
    };
    TempDir dir;
    CExtensionArray extensions = Extensions();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases of one format share a file name, so the bytes written here replace those of the
        // case before.
        CString name = dir.Str(c.pls ? "list.pls" : "list.m3u");
        WriteBytes(name, c.bytes);
        // Items and message are new in each round; leftovers from an earlier case would spoil the
        // comparison and the check for an empty message.
        CMediaArray items;
        CString message;
        // An empty expected list stands for failure: a list that opens but yields no usable item
        // returns FALSE, the same as an empty file, and leaves no message.
        EXPECT_EQ(ReadPlaylistItems(c.pls, name, u"Radio", extensions, dir.Str(), kNoDownload, items, message),
                  c.items.empty() ? FALSE : TRUE);
        EXPECT_EQ(Describe(items), c.items);
        EXPECT_TRUE(message.IsEmpty());
        for (const auto& item : items) {
            // ASSERT rather than EXPECT, because the next line indexes element 0. A failure here
            // leaves the whole test, so later cases do not run.
            ASSERT_EQ(item.m_TopicNames.GetSize(), 1);
            EXPECT_EQ(item.m_TopicNames[0], u"Radio");
            EXPECT_EQ(item.m_bFavorite, 0);
        }
    }
}

TEST(Playlist, ReadAddsUnderTopic) {
    TempDir dir;
    CString name = dir.Str("list.m3u");
    WriteBytes(name, "#EXTINF:-1,One\nhttp://one/\n#EXTINF:-1,Two\nhttp://two/\n");
    CExtensionArray extensions = Extensions();
    CContentsTree tree;
    // Gives the tree a topic at index 0, which is why the imported one is expected at index 1
    // below.
    tree.AddMediaItemByNames(Stream(MT_AUDU, u"Old", u"http://old/"), FALSE);  // "Audio Streams"

    // No reader yields -1 as a count, so finding it unchanged proves that the call with an empty
    // topic name returned before touching it.
    int count = -1;
    CString message;
    EXPECT_FALSE(ReadM3u(tree, extensions, dir.Str(), kNoDownload, name, CString(), &count, message));
    EXPECT_EQ(count, -1) << "an empty topic name does nothing at all";

    ASSERT_TRUE(ReadM3u(tree, extensions, dir.Str(), kNoDownload, name, u"Imported Media", &count, message));
    EXPECT_EQ(count, 2);
    ASSERT_EQ(tree.m_Topics.GetSize(), 2);
    EXPECT_EQ(tree.m_Topics[1].GetName(), u"Imported Media");
    EXPECT_EQ(tree.m_Topics[1].m_nType, MT_AUDU);
    EXPECT_EQ(tree.m_LastTopic.GetName(), u"Imported Media");
    // the same file again: the topic is reused and every item is there twice
    ASSERT_TRUE(ReadM3u(tree, extensions, dir.Str(), kNoDownload, name, u"Imported Media", &count, message));
    // Two topics as before, but 2 + 2 = 4 items: topics are matched by name, while items are not
    // checked for duplicates.
    EXPECT_EQ(tree.m_Topics.GetSize(), 2);
    EXPECT_EQ(tree.m_Topics[1].m_Media.GetSize(), 4);

    // A file that cannot be opened resets count from 2 to 0, unlike the empty topic name above,
    // which leaves it alone. The message stays empty because no download took part.
    EXPECT_FALSE(ReadPls(tree, extensions, dir.Str(), kNoDownload, dir.Str("missing.pls"), u"X", &count, message));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(message.IsEmpty());
}

TEST(Playlist, UrlSourcesAreDownloadedIntoTheScratchFile) {
    TempDir dir;
    CExtensionArray extensions = Extensions();
    CContentsTree tree;
    std::vector<std::string> calls;
    // Stands in for the network: it logs its arguments and writes a small PLS to the path it is
    // given. The item can reach the tree only if the reader then opens that same path.
    PlaylistDownloader download = [&](const CString& url, const CString& file, CString* error, DWORD max) -> BOOL {
        calls.push_back(url.ToUtf8() + " " + file.ToUtf8() + " " + std::to_string(max));
        if (url.Find(u"broken") >= 0) {
            *error = u"Download Failed: Error Couldn't connect to server";
            return FALSE;
        }
        WriteBytes(file, "[playlist]\nFile1=http://s.example/a.mp3\nTitle1=Downloaded\n");
        return TRUE;
    };
    // The scratch file lies in the folder passed to the reader, under a fixed name, so one
    // download overwrites the last.
    const std::string scratch = (dir.path / "results.txt").string();
    int count = 0;
    CString message;
    ASSERT_TRUE(
        ReadPls(tree, extensions, dir.Str(), download, u"https://lists.example/a.pls?x=1", u"Web", &count, message));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(tree.m_Topics[0].m_Media[0].m_strName, u"Downloaded");
    ASSERT_EQ(calls.size(), 1u);
    // Shows the query string passed on unchanged, and 102400 as the size limit handed to the
    // downloader.
    EXPECT_EQ(calls[0], "https://lists.example/a.pls?x=1 " + scratch + " 102400");

    // The message is put together from the reader's own prefix, the downloader's error text and a
    // line feed. The M3U reader below differs just in the name within the prefix.
    EXPECT_FALSE(ReadPls(tree, extensions, dir.Str(), download, u"http://broken/", u"Web", &count, message));
    EXPECT_EQ(message.ToUtf8(),
              "CKorvoDoc ReadPls - GetInternetData failed: Download Failed: Error Couldn't connect to "
              "server\n");
    EXPECT_FALSE(ReadM3u(tree, extensions, dir.Str(), download, u"http://broken/", u"Web", &count, message));
    EXPECT_EQ(message.ToUtf8(),
              "CKorvoDoc ReadM3u - GetInternetData failed: Download Failed: Error Couldn't connect to "
              "server\n");
    // the scheme test is case-sensitive: a capitalised URL is opened as a path and fails quietly
    calls.clear();
    EXPECT_FALSE(
        ReadPls(tree, extensions, dir.Str(), download, u"HTTP://lists.example/a.pls", u"Web", &count, message));
    EXPECT_TRUE(calls.empty());
    // The failed download before this call had filled message, so an empty one shows that the
    // reader clears it.
    EXPECT_TRUE(message.IsEmpty());
    // Still the one item from the first read: none of the three failures added anything.
    EXPECT_EQ(tree.m_Topics[0].m_Media.GetSize(), 1);
}

// Rows two and three show that "pls" counts anywhere in the address, even in the host name of an
// .m3u list or in a query. Capitals do not match, so a.PLS goes to the M3U reader.
TEST(Playlist, ListImportPicksTheReaderByUrl) {
    struct Row {
        const char16_t* url;
        BOOL pls;
    } rows[] = {{u"http://x.example/a.pls", TRUE},
                {u"http://plsradio.example/list.m3u", TRUE},
                {u"http://x.example/get?fmt=pls", TRUE},
                {u"http://x.example/a.PLS", FALSE},
                {u"C:\\lists\\a.m3u", FALSE}};
    for (const auto& r : rows) EXPECT_EQ(IsPlsPlaylistUrl(r.url), r.pls) << CString(r.url).ToUtf8();
}

TEST(Playlist, WriteM3uBytes) {
    TempDir dir;
    CContentsTree tree;
    CMediaItem stream = Stream(MT_AUDU, u"Jazz FM", u"http://jazz.example/live.mp3");
    stream.m_TopicNames.Add(u"Radio");
    CMediaItem disc = Stream(MT_AUDF, u"Local", u"C:\\Music\\a.mp3");
    disc.m_TopicNames.Add(u"Radio");
    // Two topic names form a path, which places this item in TV below Radio.
    CMediaItem nested = Stream(MT_VIDU, u"News", u"https://tv.example/hls");
    nested.m_TopicNames.Add(u"Radio");
    nested.m_TopicNames.Add(u"TV");
    CMediaItem posix = Stream(MT_VIDF, u"Film", u"/home/me/film.mkv");
    posix.m_TopicNames.Add(u"Films");
    for (const auto& item : {stream, disc, nested, posix}) tree.AddMediaItemByNames(item, FALSE);

    // Two of the four items remain, since local files are left out whatever their path style. News
    // follows Jazz FM because subtopics are written too.
    const std::string body =
        "#EXTINF:-1,Jazz FM\r\nhttp://jazz.example/live.mp3\r\n\r\n#EXTINF:-1,News\r\nhttps://tv.example/hls\r\n\r\n";
    // The second round adds the Unicode flag to the same open mode; text and count must not
    // change, just the encoding.
    for (UINT extra : {0u, static_cast<UINT>(CStdioFileEx::modeUnicodeText)}) {
        CString name = dir.Str("out.m3u");
        CStdioFileEx file;
        ASSERT_TRUE(file.Open(name, 0x5001 | extra));
        int count = -1;
        EXPECT_TRUE(WriteM3u(tree, file, &count));
        // Closing comes before ReadBytes so that text still buffered is on disk when compared.
        file.Close();
        EXPECT_EQ(count, 2);
        std::string expected = "\r\n#EXTM3U\r\n\r\n" + body;
        // Unicode output begins with the byte order mark FF FE, followed by the same text as
        // UTF-16 in little-endian order.
        if (extra) expected = "\xFF\xFE" + Utf16Le(CString::FromUtf8(expected).str());
        EXPECT_EQ(ReadBytes(name), expected);
    }

    // one topic: no head, the count goes on
    CString name = dir.Str("topic.m3u");
    CStdioFileEx file;
    ASSERT_TRUE(file.Open(name, 0x5001));
    // Starts at 3 to tell adding from resetting: the topic contributes 2, giving 5. WriteM3u, in
    // contrast, starts its count anew.
    int count = 3;
    EXPECT_TRUE(WriteTopicM3u(tree.m_Topics[0], file, &count));
    file.Close();
    EXPECT_EQ(count, 5);
    EXPECT_EQ(ReadBytes(name), body);

    // the written playlist reads back
    CMediaArray items;
    CString message;
    ASSERT_TRUE(ReadPlaylistItems(FALSE, name, u"Back", Extensions(), dir.Str(), kNoDownload, items, message));
    EXPECT_EQ(Describe(items), (std::vector<std::string>{"AUDU|Jazz FM|http://jazz.example/live.mp3",
                                                         "AUDU|News|https://tv.example/hls"}));

    CContentsTree empty;
    // Opening topic.m3u again drops the body written earlier, which the check for an empty file
    // depends on.
    ASSERT_TRUE(file.Open(name, 0x5001));
    // An empty tree writes nothing, not even the #EXTM3U head, and count falls from 5 to 0.
    EXPECT_FALSE(WriteM3u(empty, file, &count));
    file.Close();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ReadBytes(name), "");
}
