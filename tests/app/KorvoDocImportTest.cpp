/*
 * Runs the document's export and import commands against files in a temporary folder and compares
 * both the results and the exact message boxes. Fill gives a document a small known tree, and the
 * Export and Import helpers build the option records that the dialogs would otherwise supply. Most
 * imports read either a file exported earlier in the same test or a playlist written by hand. The
 * recorded texts are compared as whole lists, so the order of the calls in a test matters and the
 * recorder is cleared between stages.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/KorvoDoc.h"
#include "platform/core/MessageBox.h"
#include "tests/support/MediaItems.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {
using korvo_test::Item;
using korvo_test::TempDir;

// Makes four topics from four items: Radio at root index 0 with child Jazz, and Films at root
// index 1 with child Music. Two items are http streams and two are files, which is why the
// filtered exports below count 2 of 4. The node paths in the tests rely on these indices.
void Fill(CKorvoDoc& doc) {
    doc.m_Contents.AddMediaItemByNames(Item(MT_AUDU, "Jazz FM", "http://jazz/a.mp3", {"Radio", "Jazz"}, 1), FALSE);
    doc.m_Contents.AddMediaItemByNames(Item(MT_AUDU, "Talk", "http://talk", {"Radio"}), FALSE);
    doc.m_Contents.AddMediaItemByNames(Item(MT_VIDF, "Trip", "/home/me/trip.mkv", {"Films"}), FALSE);
    doc.m_Contents.AddMediaItemByNames(Item(MT_AUDF, "Song", "C:\\music\\song.mp3", {"Films", "Music"}, 1), FALSE);
}

CKorvoDoc::ExportOptions Export(int format, const CString& path) {
    CKorvoDoc::ExportOptions o;
    o.nFormat = format;
    o.strPath = path;
    return o;
}

// The topic decides the mode: null means overwrite the Contents, a name means place the items
// under that topic. The two flags are therefore opposite in every record built here.
CKorvoDoc::ImportOptions Import(int source, const CString& path, const char* topic) {
    CKorvoDoc::ImportOptions o;
    o.nSource = source;
    o.strPath = path;
    o.bOverwrite = topic == nullptr;
    o.bPlace = topic != nullptr;
    if (topic) o.strTopic = topic;
    return o;
}
}  // namespace

TEST(ImportExport, ExportMessagesPerFormat) {
    TempDir dir;
    CKorvoDoc doc;
    doc.LoadTables(dir.Str(""));
    Fill(doc);
    CMessageBoxRecorder rec;
    using E = CKorvoDoc::ExportOptions;
    EXPECT_TRUE(doc.OnExport(Export(E::dat, dir.Str("c.dat"))));
    EXPECT_TRUE(doc.OnExport(Export(E::mrf, dir.Str("c.txt"))));
    // The same format with the disc items excluded, which takes the count from 4 to 2, and in
    // Unicode, which the first two bytes of the file prove.
    E excl = Export(E::mrf, dir.Str("x.txt"));
    excl.bExcludeDisc = TRUE;
    excl.bUnicode = TRUE;
    EXPECT_TRUE(doc.OnExport(excl));
    EXPECT_TRUE(doc.OnExport(Export(E::m3u, dir.Str("c.m3u"))));
    EXPECT_EQ(rec.Texts(), (std::vector<std::string>{
                               "4 Topics and 4 Media items saved to " + dir.P("c.dat") + ".",
                               "4 Media records saved to " + dir.P("c.txt") + ".",
                               "2 Media records saved to " + dir.P("x.txt") + ".",
                               "2 Media records saved to " + dir.P("c.m3u") + ".",
                           }));
    // FF FE is the byte order mark of little-endian UTF-16.
    EXPECT_EQ(dir.Read("x.txt").substr(0, 2), "\xFF\xFE");
    // Eleven bytes: a line break (2), the header word (7) and another line break (2). The file
    // starts with a blank line.
    EXPECT_EQ(dir.Read("c.m3u").substr(0, 11), "\r\n#EXTM3U\r\n");

    // A document without items has nothing to export: the command fails and must not leave a new,
    // empty file behind.
    CKorvoDoc empty;
    rec.Clear();
    EXPECT_FALSE(empty.OnExport(Export(E::mrf, dir.Str("e.txt"))));
    EXPECT_EQ(rec.Texts(), std::vector<std::string>{"Export to " + dir.P("e.txt") + " failed."});
    EXPECT_FALSE(fs::exists(dir.path / "e.txt"));
    // a failed export leaves the file that was there, in either text form
    for (auto format : {E::mrf, E::m3u}) {
        dir.Write("kept.txt", "old export");
        rec.Clear();
        EXPECT_FALSE(empty.OnExport(Export(format, dir.Str("kept.txt"))));
        EXPECT_EQ(rec.Texts(), std::vector<std::string>{"Export to " + dir.P("kept.txt") + " failed."});
        EXPECT_EQ(dir.Read("kept.txt"), "old export");
    }
    rec.Clear();
    // The folder does not exist, so the failure comes from opening the file and not from a lack of
    // items.
    EXPECT_FALSE(doc.OnExport(Export(E::mrf, dir.Str("no/such/e.txt"))));
    EXPECT_EQ(rec.Texts(), std::vector<std::string>{"Export to " + dir.P("no/such/e.txt") + " failed."});
    rec.Clear();
    EXPECT_FALSE(doc.OnExport(Export(E::dat, dir.Str("no/such/e.dat"))));
    ASSERT_EQ(rec.Texts().size(), 2u);  // the file-error message first
    EXPECT_EQ(rec.Texts()[1], "Export to " + dir.P("no/such/e.dat") + " failed.");
}

TEST(ImportExport, ImportEachSource) {
    TempDir dir;
    CKorvoDoc doc;
    doc.LoadTables(dir.Str(""));
    Fill(doc);
    CMessageBoxRecorder rec;
    using E = CKorvoDoc::ExportOptions;
    using I = CKorvoDoc::ImportOptions;
    ASSERT_TRUE(doc.OnExport(Export(E::mrf, dir.Str("c.txt"))));
    ASSERT_TRUE(doc.OnExport(Export(E::dat, dir.Str("c.dat"))));
    // Drops the export messages, so that the list compared further down holds import messages
    // alone.
    rec.Clear();

    // One target takes all the imports in turn, so root indices build up: the overwrite gives 0
    // and 1, "Imported Media" becomes 2 and "Lists" 3.
    CKorvoDoc target;
    target.LoadTables(dir.Str(""));
    EXPECT_TRUE(target.OnImport(Import(I::mrf, dir.Str("c.txt"), nullptr)));
    EXPECT_EQ(target.m_Contents.m_Topics.GetSize(), 2);
    EXPECT_EQ(target.m_bShowingFavorites, 1);
    EXPECT_EQ(target.m_bModified, 1);
    EXPECT_TRUE(target.OnImport(Import(I::mrf, dir.Str("c.txt"), "Imported Media")));
    EXPECT_EQ(target.m_Contents.m_Topics[2].GetName().ToUtf8(), "Imported Media");
    // Placing items also makes their topic the current one.
    EXPECT_EQ(target.m_CurrentTopic.m_Path[0].m_strName.ToUtf8(), "Imported Media");
    // The imported tree hangs below the new topic, and the paths of its children are extended to
    // match.
    EXPECT_EQ(target.m_Contents.m_Topics[2].m_Children[0].m_Path.GetPathText().ToUtf8(), "Imported Media\\Radio");

    // File2 has no title, so its item must come out with the name "Unknown".
    dir.Write("p.pls",
              "[playlist]\r\nNumberOfEntries=2\r\nFile1=http://a.example/live.mp3\r\nTitle1=A\r\n"
              "File2=http://b.example/stream\r\n");
    EXPECT_TRUE(target.OnImport(Import(I::pls, dir.Str("p.pls"), "Lists")));
    // Two entries but one item: the local path is not taken, as the count of 1 in the messages
    // shows. The title runs from the first comma to the end of the line, so its own comma stays.
    dir.Write("p.m3u", "#EXTM3U\n#EXTINF:-1,One, with comma\nhttp://one.example/x.mp3\n/local/file.mp3\n");
    EXPECT_TRUE(target.OnImport(Import(I::m3u, dir.Str("p.m3u"), "Lists")));
    EXPECT_FALSE(target.OnImport(Import(I::m3u, dir.Str("missing.m3u"), "Lists")));
    EXPECT_FALSE(target.OnImport(Import(I::mrf, dir.Str("missing.txt"), nullptr)));
    EXPECT_EQ(rec.Texts(), (std::vector<std::string>{
                               "Contents overwritten with 4 Media Items.",
                               "4 Media Items placed under Imported Media Topic.",
                               "2 Media Items placed under Lists Topic.",
                               "1 Media Items placed under Lists Topic.",
                               "Import from " + dir.P("missing.m3u") + " failed.",
                               "Import from " + dir.P("missing.txt") + " failed.",
                           }));
    const CTopic& lists = target.m_Contents.m_Topics[3];
    // Both playlists went to the same topic: two items from the first, then one added after them
    // by the second.
    ASSERT_EQ(lists.m_Media.GetSize(), 3);
    EXPECT_EQ(lists.m_Media[1].m_strName.ToUtf8(), "Unknown");
    EXPECT_EQ(lists.m_Media[2].m_strName.ToUtf8(), "One, with comma");

    // A .dat import replaces everything, shows only the reader's messages, marks the change.
    rec.Clear();
    // Cleared by hand, so that the check at the end shows this import setting it.
    target.m_bModified = 0;
    EXPECT_TRUE(target.OnImport(Import(I::dat, dir.Str("c.dat"), nullptr)));
    EXPECT_EQ(target.m_Contents.m_Topics.GetSize(), 2);
    EXPECT_TRUE(rec.Boxes().empty());
    EXPECT_EQ(target.m_bModified, 1);
}

TEST(ImportExport, ExportTopic) {
    TempDir dir;
    CKorvoDoc doc;
    doc.LoadTables(dir.Str(""));
    Fill(doc);
    // Adds a third root topic, index 2, without media. The lambda only builds the one-name array
    // in place.
    doc.m_Contents.AddTopicByNames(
        [] {
            CStringArray s;
            s.Add(u"Empty");
            return s;
        }(),
        MT_AUDU, FALSE);
    CMessageBoxRecorder rec;
    using E = CKorvoDoc::ExportOptions;
    int asked = 0;
    // Makes the callback that stands in for the export dialog. It counts its calls, fills in the
    // chosen options and returns false for the format none, which plays a cancelled dialog.
    auto ask = [&](E format) {
        return [&asked, format](E& o) {
            ++asked;
            o = format;
            return format.nFormat != E::none;
        };
    };
    // A node holds a name and an index, and both must fit the tree. "Radio" with index 1 points at
    // Films, so that path is stale.
    CNodeArray radio, empty, stale;
    radio.Add(CNodeItem(u"Radio", 0));
    empty.Add(CNodeItem(u"Empty", 2));
    stale.Add(CNodeItem(u"Radio", 1));
    EXPECT_FALSE(doc.ExportTopic(stale, ask(Export(E::mrf, dir.Str("t.txt")))));
    EXPECT_FALSE(doc.ExportTopic(empty, ask(Export(E::mrf, dir.Str("t.txt")))));
    EXPECT_EQ(asked, 0);  // both refused before any dialog
    // The .dat format can be refused only after the dialog, since the format is chosen there; the
    // cancelled call that follows adds no message.
    EXPECT_FALSE(doc.ExportTopic(radio, ask(Export(E::dat, dir.Str("t.dat")))));
    EXPECT_FALSE(doc.ExportTopic(radio, ask(Export(E::none, CString()))));  // cancelled
    EXPECT_TRUE(doc.ExportTopic(radio, ask(Export(E::mrf, dir.Str("t.txt")))));
    EXPECT_TRUE(doc.ExportTopic(radio, ask(Export(E::m3u, dir.Str("t.m3u")))));
    EXPECT_FALSE(doc.ExportTopic(radio, ask(Export(E::m3u, dir.Str("no/such/t.m3u")))));
    EXPECT_EQ(rec.Texts(), (std::vector<std::string>{
                               "Topic error - export failed",
                               "No media items in Topic - export failed",
                               "Cannot export topic to .dat file.",
                               "2 Media records saved to " + dir.P("t.txt") + ".",
                               "2 Media records saved to " + dir.P("t.m3u") + ".",
                               "File open error - export failed",
                           }));
    // The topic's own item Talk comes before Jazz FM from its child Jazz. Both appear, so the
    // export covers the whole subtree, as the count of 2 says too.
    EXPECT_EQ(
        dir.Read("t.m3u"),
        "\r\n#EXTM3U\r\n\r\n#EXTINF:-1,Talk\r\nhttp://talk\r\n\r\n#EXTINF:-1,Jazz FM\r\nhttp://jazz/a.mp3\r\n\r\n");
}

TEST(ImportExport, PlaylistItemImport) {
    TempDir dir;
    CKorvoDoc doc;
    doc.LoadTables(dir.Str(""));
    dir.Write("list.m3u", "#EXTINF:-1,One\nhttp://one.example/x.mp3\n");
    CMediaItem pl = Item(MT_AUDU, "list", "", {"Radio"});
    // The item's address is the path of the playlist file, which is what the import opens.
    pl.m_strUrl = dir.Str("list.m3u");
    doc.m_Contents.AddMediaItemByNames(pl, FALSE);
    CNodeArray radio;
    radio.Add(CNodeItem(u"Radio", 0));
    CMessageBoxRecorder rec;
    // The last argument asks for the playlist item to be removed after the import: Radio ends up
    // empty and the station stands in a new second root topic.
    EXPECT_TRUE(doc.ImportPlaylistFromItem(radio, pl, u"Imported Media", TRUE));
    EXPECT_TRUE(doc.m_Contents.m_Topics[0].m_Media.IsEmpty());
    EXPECT_EQ(doc.m_Contents.m_Topics[1].m_Media.GetSize(), 1);
    EXPECT_TRUE(rec.Boxes().empty());
    // The file is still on disk, so the import works again, but the item has already left Radio.
    // The failed removal is reported while the call still returns TRUE.
    EXPECT_TRUE(doc.ImportPlaylistFromItem(radio, pl, u"Imported Media", TRUE));
    EXPECT_EQ(rec.Texts(), std::vector<std::string>{"Playlist delete failed."});
    rec.Clear();
    // A playlist that cannot be read gives the same message as one without stations.
    pl.m_strUrl = dir.Str("gone.m3u");
    EXPECT_FALSE(doc.ImportPlaylistFromItem(radio, pl, u"Imported Media", FALSE));
    EXPECT_EQ(rec.Texts(), std::vector<std::string>{"No radio stations in Playlist."});
    EXPECT_EQ(rec.Boxes()[0].nType, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
}
