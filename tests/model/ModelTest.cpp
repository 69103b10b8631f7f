/*
 * Checks the model classes for media items, extension tables, node paths, topic aliases and the
 * contents tree through their public calls, with no window involved. The tree tests mostly start
 * from Sample(), build paths with PathOf(), make one or more changes and then let
 * ExpectConsistent() walk the result. A path is a list of name and index pairs, and both must
 * match the tree, so an edit can make paths taken earlier stale; that is why the tests keep asking
 * PathOf() for new ones. Calls that end in TRUE also leave the topic they touched in m_LastTopic,
 * which the tests read back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/ContentsTree.h"
#include "model/ExtensionArray.h"
#include "model/TopicStrAliasAr.h"
#include "tests/support/MediaItems.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {
using korvo_test::Item;
using korvo_test::TempDir;

// Brings a CString to UTF-8 so that it can be compared with plain literals and printed by gtest
// when a check fails.
std::string U8(const CString& s) { return s.ToUtf8(); }

// Path to a topic given by names, with the indexes the tree holds now.
CNodeArray PathOf(const CContentsTree& tree, std::vector<const char*> names) {
    // On Sample() the names {"B", "B1"} give (B, 1), (B1, 0): B is the second root topic and B1
    // its first child.
    CNodeArray path;
    const CTopicArray* list = &tree.m_Topics;
    for (auto* n : names) {
        INT_PTR found = -1;
        for (INT_PTR i = 0; i < list->GetSize(); ++i)
            if ((*list)[i].GetName() == CString(n)) {
                found = i;
                break;
            }
        // A missing name is a non-fatal failure, since ASSERT_* can't be used in a function that
        // returns a value. The early return then keeps the -1 from being used as an index below
        // and hands back the part of the path found so far.
        EXPECT_GE(found, 0) << n;
        if (found < 0) return path;
        path.Add(CNodeItem(n, static_cast<int>(found)));
        list = &(*list)[found].m_Children;
    }
    return path;
}

// Joins the names of one level only, in order, such as "A,B,C". Children are not included, so a
// test has to ask for each level it cares about.
std::string Names(const CTopicArray& list) {
    std::string s;
    for (const auto& t : list) s += (s.empty() ? "" : ",") + U8(t.GetName());
    return s;
}

// Every path is its parent's path plus (name, position); every item carries its topic's names.
void ExpectConsistent(const CTopicArray& list, const CNodeArray& parent) {
    // The loop index is the position each topic must have recorded as the last index of its own
    // path. An insert, delete or move that forgets to renumber later siblings is caught here.
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        const CTopic& t = list[i];
        // This check is fatal because the lines below read m_Path at positions up to
        // parent.GetSize(). ASSERT_* leaves only the current call, so the levels above carry on
        // with their own topics.
        ASSERT_EQ(t.m_Path.GetSize(), parent.GetSize() + 1) << U8(t.GetName());
        for (INT_PTR k = 0; k < parent.GetSize(); ++k) EXPECT_EQ(t.m_Path[k], parent[k]) << U8(t.GetName());
        EXPECT_EQ(t.m_Path[parent.GetSize()].m_nIndex, i) << U8(t.GetName());
        // The path text is joined with backslashes and an item's topic names with commas, so
        // "B\B1" becomes "B,B1" before the two are compared.
        std::string expect = U8(t.m_Path.GetPathText());
        for (auto& ch : expect)
            if (ch == '\\') ch = ',';
        for (const auto& item : t.m_Media) EXPECT_EQ(U8(item.GetTopicNamesText()), expect) << U8(item.m_strName);
        // The topic's stored path becomes the expected parent path one level down, so a wrong
        // index in an ancestor also shows up in its descendants.
        ExpectConsistent(t.m_Children, t.m_Path);
    }
}
void ExpectConsistent(const CContentsTree& tree) { ExpectConsistent(tree.m_Topics, CNodeArray()); }

// Root topics A..E, each with one item; B has children B1, B2 (B1 has B1a), D has child D1.
CContentsTree Sample() {
    // Topics are created on the way as items are added by names, which gives nine topics and nine
    // items, one in each. The trailing 1 marks b1a and d1 as favourites; FavoritesGathering relies
    // on exactly those two.
    CContentsTree tree;
    for (const char* n : {"A", "B", "C", "D", "E"})
        tree.AddMediaItemByNames(Item(MT_AUDU, (std::string("item ") + n).c_str(), "http://x/a.mp3", {n}), FALSE);
    tree.AddMediaItemByNames(Item(MT_AUDU, "b1", "http://x/b1", {"B", "B1"}), FALSE);
    tree.AddMediaItemByNames(Item(MT_AUDU, "b1a", "http://x/b1a", {"B", "B1", "B1a"}, 1), FALSE);
    tree.AddMediaItemByNames(Item(MT_AUDU, "b2", "http://x/b2", {"B", "B2"}), FALSE);
    tree.AddMediaItemByNames(Item(MT_AUDU, "d1", "http://x/d1", {"D", "D1"}, 1), FALSE);
    return tree;
}

}  // namespace

TEST(MediaItem, ValidityEqualityAndNames) {
    CMediaItem empty;
    EXPECT_FALSE(empty.IsValid());
    // An item needs both a name and a URL to be valid; the two lines below take away one at a
    // time.
    EXPECT_TRUE(Item(MT_VIDF, "n", "/x.mkv", {"T"}, 1).IsValid());
    EXPECT_FALSE(Item(MT_VIDF, "", "/x.mkv").IsValid());
    EXPECT_FALSE(Item(MT_VIDF, "n", "").IsValid());

    // Equality leaves out the favourite flag, so a copy of an item still matches after the flag is
    // switched. Type, name with its case, and topic names all count, as the next lines show.
    EXPECT_EQ(Item(MT_AUDU, "n", "u", {"T"}, 0), Item(MT_AUDU, "n", "u", {"T"}, 1));
    EXPECT_NE(Item(MT_AUDU, "n", "u"), Item(MT_AUDU, "N", "u"));
    EXPECT_NE(Item(MT_AUDU, "n", "u", {"T"}), Item(MT_AUDU, "n", "u", {"T", "U"}));
    EXPECT_NE(Item(MT_AUDU, "n", "u"), Item(MT_VIDU, "n", "u"));

    // The item has no topic names, so asking for its topic name falls back to the category of its
    // type and stores it. The second call must find the stored name and not add another, hence the
    // size of 1.
    CMediaItem s = Item(MT_AUDU, "n", "u");
    EXPECT_EQ(U8(s.GetTopicName()), "Audio Streams");
    EXPECT_EQ(U8(s.GetTopicName()), "Audio Streams");
    EXPECT_EQ(s.m_TopicNames.GetSize(), 1);
    EXPECT_EQ(U8(Item(0, "", "", {"Music", "Jazz"}).GetTopicNamesText()), "Music,Jazz");
    EXPECT_EQ(U8(empty.GetTopicNamesText()), "");

    CTopicStrAliasAr aliases;
    aliases.Add({u"Radio", u"RADIO"});
    CMediaItem t;
    // Names are trimmed and, when a table is given, aliases are turned into topic names: RADIO is
    // stored as Radio below. Without a table the call returns FALSE, and so does an empty text.
    EXPECT_FALSE(t.SetTopicNamesFromText(u" Music , Jazz ", nullptr));
    EXPECT_FALSE(t.SetTopicNamesFromText(u"", &aliases));
    EXPECT_TRUE(t.SetTopicNamesFromText(u" Music , Jazz ,RADIO", &aliases));
    EXPECT_EQ(U8(t.GetTopicNamesText()), "Music,Jazz,Radio");
    CMediaItem e;
    e.SetTopicNamesFromText(u"a,,b,", &aliases);  // empty piece kept, trailing separator adds nothing
    EXPECT_EQ(e.m_TopicNames.GetSize(), 3);
    CMediaItem p;
    // Here the path is split at backslashes and the pieces are trimmed, but no alias table takes
    // part, so RADIO stays as it is.
    EXPECT_TRUE(p.SetTopicNamesFromPath(u"D:\\ Movies \\RADIO"));
    EXPECT_EQ(U8(p.GetTopicNamesText()), "D:,Movies,RADIO");

    s.Reset();
    EXPECT_EQ(s.m_nType, 0);
    EXPECT_TRUE(s.m_TopicNames.IsEmpty());
}

TEST(MediaItem, TypeNamesAndCodes) {
    // The three tables run in parallel and the position is the type number, so index 3 is VIDF,
    // "Video File" and "Video Files". The loop also checks that each code leads back to its
    // number.
    const char* codes[] = {"NONE", "AUDU", "VIDU", "VIDF", "AUDF"};
    const char* names[] = {"Unknown Stream", "Audio Stream", "Video Stream", "Video File", "Audio File"};
    const char* cats[] = {"Miscellaneous", "Audio Streams", "Video Streams", "Video Files", "Audio Files"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(U8(MediaTypeCode(i)), codes[i]);
        EXPECT_EQ(U8(MediaTypeName(i)), names[i]);
        EXPECT_EQ(U8(MediaCategoryName(i)), cats[i]);
        EXPECT_EQ(CMediaItem::TypeFromCode(codes[i]), i);
    }
    // Numbers just below, just above and far beyond the range 0 to 4 get fallback texts.
    // MediaTypeCode then gives "Unknown Stream" and not "NONE", which belongs to type 0 alone.
    for (int bad : {-1, 5, 99}) {
        EXPECT_EQ(U8(MediaTypeCode(bad)), "Unknown Stream");
        EXPECT_EQ(U8(MediaTypeName(bad)), "Unknown Stream");
        EXPECT_EQ(U8(MediaCategoryName(bad)), "Miscellaneous");
    }
    // Codes must match exactly: lower case or a trailing space gives type 0.
    EXPECT_EQ(CMediaItem::TypeFromCode(u"audu"), 0);
    EXPECT_EQ(CMediaItem::TypeFromCode(u"AUDU "), 0);
}

TEST(MediaArray, SortByNameBothWaysAndStable) {
    CMediaArray a;
    for (const char* n : {"b", "A", "c"}) a.Add(Item(MT_AUDU, n, "u"));
    // 0 sorts descending and 1 ascending.
    a.SortByName(0);
    EXPECT_EQ(U8(a[0].m_strName) + U8(a[1].m_strName) + U8(a[2].m_strName), "cbA");
    a.SortByName(1);
    EXPECT_EQ(U8(a[0].m_strName) + U8(a[1].m_strName) + U8(a[2].m_strName), "Abc");

    // The URLs number the items in the order they were added, so the joined URLs show where each
    // one went. "Same" and "same" count as equal names, which is why item 5 stays behind item 4.
    CMediaArray s;
    for (const char* u : {"1", "2", "3", "4"}) s.Add(Item(MT_AUDU, std::string(u) == "3" ? "a" : "Same", u));
    s.Add(Item(MT_AUDU, "same", "5"));
    s.SortByName(1);
    std::string order;
    for (const auto& m : s) order += U8(m.m_strUrl);
    EXPECT_EQ(order, "31245");
    // Equal names keep their order in the descending sort too. The result is 1245 and then 3, not
    // the ascending result reversed, which would be 54213.
    s.SortByName(0);
    order.clear();
    for (const auto& m : s) order += U8(m.m_strUrl);
    EXPECT_EQ(order, "12453");
    // Contains() compares names with their case, unlike the sort.
    EXPECT_TRUE(s.Contains(Item(MT_AUDU, "a", "3")));
    EXPECT_FALSE(s.Contains(Item(MT_AUDU, "A", "3")));
}

TEST(ExtensionArray, TableAndClassification) {
    CExtensionArray ext;
    ext.LoadDefaults();
    ASSERT_EQ(ext.GetSize(), 33);
    EXPECT_EQ(U8(ext[0].m_strExt), "3g2");
    EXPECT_EQ(U8(ext[32].m_strExt), "xmv");
    int audio = 0;
    // Each comparison adds 0 or 1, so this counts the entries with type 4, the audio files.
    for (const auto& e : ext) audio += e.m_nType == 4;
    EXPECT_EQ(audio, 4);
    EXPECT_TRUE(ext.IsKnownExtension(u"MKV"));
    // The second argument says whether the extension belongs to a stream or a file: mp4 is MT_VIDU
    // with 1 and MT_VIDF with 0. An extension that is not in the table gives MT_NONE.
    EXPECT_EQ(ext.TypeOfExtension(u"mp3", 1), MT_AUDU);
    EXPECT_EQ(ext.TypeOfExtension(u"mp4", 1), MT_VIDU);
    EXPECT_EQ(ext.TypeOfExtension(u"mp4", 0), MT_VIDF);
    EXPECT_EQ(ext.TypeOfExtension(u"ogg", 0), MT_NONE);

    // The text after the last dot decides, in any case, and http or https turns a file type into
    // its stream type. Addresses on localhost are accepted without an extension, as video when the
    // path holds HLS or mp4 and otherwise as audio; the same form on radio.example is refused. A
    // query after the extension also makes the match fail.
    struct Case {
        const char* path;
        bool ok;
        const char* ext;
        int type;
    } cases[] = {
        {"/home/me/trip.MKV", true, "mkv", MT_VIDF},
        {"song.mp3", true, "mp3", MT_AUDF},
        {"http://radio.example/live/radio.mp3", true, "mp3", MT_AUDU},
        {"https://radio.example/live/radio.mp3", true, "mp3", MT_AUDU},
        {"movie.mpeg", false, "", 0},
        {"archive.tar.webm", true, "webm", MT_VIDF},
        {"noextension", false, "", 0},
        {"http://localhost:8000/stream", true, "", MT_AUDU},
        {"http://localhost:8000/HLS/stream", true, "", MT_VIDU},
        {"http://localhost/live_mp4", true, "", MT_VIDU},
        {"http://radio.example/stream", false, "", 0},
        {"http://radio.example/a.mp3?x=1", false, "", 0},
        {"/cd/track01.cda", true, "cda", MT_VIDF},
        {"clip.", false, "", 0},
    };
    for (const auto& c : cases) {
        CExtension r;
        // The 77 stands for a leftover value. Refused paths must still overwrite it with type 0
        // and an empty extension, so callers don't see an earlier result.
        r.m_nType = 77;
        EXPECT_EQ(ext.ClassifyMediaPath(CString(c.path), r), c.ok) << c.path;
        EXPECT_EQ(U8(r.m_strExt), c.ext) << c.path;
        EXPECT_EQ(r.m_nType, c.type) << c.path;
    }
}

TEST(NodeArray, PathOperations) {
    CNodeArray a;
    // Pieces are trimmed, and the blank after the last backslash becomes an empty third name, so
    // the path text still ends in a backslash.
    a.ParsePathText(u" Music \\Jazz\\ ");
    ASSERT_EQ(a.GetSize(), 3);
    EXPECT_EQ(U8(a.GetPathText()), "Music\\Jazz\\");
    // Text carries no positions, so parsed items get index -1. Such a path can't be used for a
    // lookup, as SentinelLookups shows.
    EXPECT_EQ(a[1].m_nIndex, -1);

    CNodeArray p, q, r;
    p.Add(CNodeItem(u"A", 0));
    p.Add(CNodeItem(u"B", 1));
    // p is A, B and q becomes A, C with last index 2. They differ only in the last item, so they
    // share a parent, and that parent is not the root.
    q.Copy(p);
    q.SetLastIndex(2);
    q.SetLastName(u"C");
    BOOL root = TRUE;
    EXPECT_TRUE(p.HasSameParent(q, &root));
    EXPECT_FALSE(root);
    r.Add(CNodeItem(u"A", 0));
    // Paths of different length are not siblings, even when one starts with the other.
    EXPECT_FALSE(p.HasSameParent(r));
    EXPECT_TRUE(r.HasSameParent(r, &root));
    EXPECT_TRUE(root);
    BOOL same = TRUE;
    // The flag is cleared because p is longer than r, so r is a true ancestor and not the same
    // topic.
    EXPECT_TRUE(r.IsPrefixOf(p, &same));
    EXPECT_FALSE(same);
    EXPECT_FALSE(p.IsPrefixOf(r));
    // An empty path is not a prefix of a filled one, so it can't stand for the root as an ancestor
    // of everything.
    EXPECT_FALSE(CNodeArray().IsPrefixOf(p));
    EXPECT_TRUE(r.IsPrefixOfNames(p.GetNames()));
    CNodeArray parent;
    EXPECT_TRUE(p.GetParentPath(parent));
    EXPECT_EQ(parent.GetSize(), 1);
    EXPECT_FALSE(CNodeArray().GetParentPath(parent));
    CNodeItem last;
    EXPECT_FALSE(CNodeArray().GetLastItem(last));
    CNodeArray e;
    // Setting the last name on an empty path adds an item with index -1. AddingItemsAndTopics uses
    // this to name topics before they are in a tree.
    e.SetLastName(u"X");
    EXPECT_EQ(e.GetSize(), 1);
    EXPECT_EQ(e[0].m_nIndex, -1);
    EXPECT_FALSE(e.SetLastIndex(3) == FALSE);
}

TEST(TopicAliases, FileRules) {
    TempDir dir;
    CTopicStrAliasAr a;
    // A missing file makes the load return FALSE, and lookups then hand back the text they were
    // given.
    EXPECT_FALSE(a.LoadTopicAliases(dir.Str()));  // no file: no aliases
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(U8(a.AliasOfTopic(u"Radio")), "Radio");

    // Five of the nine lines become records. The empty line, the two that contain // and the one
    // without a comma are dropped. A record is split at its first comma only, so X stands for
    // "Y,Z", and the blank in front of B is kept. The carriage return is not part of the first
    // record's topic.
    dir.Write("TopicAlias.txt", "RADIO,Radio\r\nA, B\nX,Y,Z\n\n// C,D\nhttp://e,f\nnocomma\nR2,Radio\nLAST,\xe9t\xe9");
    EXPECT_TRUE(a.LoadTopicAliases(dir.Str()));
    ASSERT_EQ(a.GetSize(), 5);
    EXPECT_EQ(U8(a.AliasOfTopic(u"Radio")), "RADIO");  // first record wins
    EXPECT_EQ(U8(a.TopicOfAlias(u"RADIO")), "Radio");
    EXPECT_EQ(U8(a.TopicOfAlias(u"R2")), "Radio");
    EXPECT_EQ(U8(a.TopicOfAlias(u"A")), " B");
    EXPECT_EQ(U8(a.TopicOfAlias(u"X")), "Y,Z");
    EXPECT_EQ(U8(a.TopicOfAlias(u"LAST")), "\xc3\xa9t\xc3\xa9");  // Latin-1 bytes read as text
    EXPECT_EQ(U8(a.TopicOfAlias(u"radio")), "radio");             // exact match only
    CString n = u"Radio";
    // The replace calls change the string in place and tell by their result whether a record
    // matched; Jazz below has none and stays as it was.
    EXPECT_TRUE(a.ReplaceTopicWithAlias(n));
    EXPECT_EQ(U8(n), "RADIO");
    EXPECT_TRUE(a.ReplaceAliasWithTopic(n));
    EXPECT_EQ(U8(n), "Radio");
    CString other = u"Jazz";
    EXPECT_FALSE(a.ReplaceAliasWithTopic(other));
    EXPECT_EQ(U8(other), "Jazz");
}

TEST(ContentsTree, SentinelLookups) {
    CContentsTree tree = Sample();
    EXPECT_EQ(U8(tree.m_ErrorTopic.GetName()), "ERROR");
    EXPECT_TRUE(CContentsTree::IsError(tree.FindTopic(CNodeArray())));
    // The indexes still lead to B1, but the name differs. Checking the name as well keeps an old
    // path from reaching whichever topic now sits at that position.
    CNodeArray stale = PathOf(tree, {"B", "B1"});
    stale.SetLastName(u"Renamed");
    EXPECT_TRUE(CContentsTree::IsError(tree.FindTopic(stale)));
    CNodeArray past;
    // Sample() has five root topics, so 5 is the first index past the end.
    past.Add(CNodeItem(u"A", 5));
    EXPECT_TRUE(CContentsTree::IsError(tree.FindTopic(past)));
    CNodeArray text;
    text.ParsePathText(u"B\\B1");
    EXPECT_TRUE(CContentsTree::IsError(tree.FindTopic(text)));
    CNodeArray childPast = PathOf(tree, {"B"});
    // B has two children, so index 9 runs past the end one level down, where the search has
    // already got through the root.
    childPast.Add(CNodeItem(u"B9", 9));
    EXPECT_TRUE(CContentsTree::IsError(tree.FindTopic(childPast)));
    EXPECT_EQ(U8(tree.FindTopic(PathOf(tree, {"B", "B1", "B1a"})).GetName()), "B1a");
    CTopic copy;
    EXPECT_FALSE(tree.GetTopicCopy(stale, copy));
    // A topic its user named "ERROR" is never found.
    tree.AddTopicByNames(
        [] {
            // Builds the one-name list in place, as the call takes a CStringArray.
            CStringArray s;
            s.Add(u"ERROR");
            return s;
        }(),
        MT_AUDU, FALSE);
    // The lookup tells a miss by the sentinel's name, so a real topic with that name looks like a
    // miss too.
    EXPECT_FALSE(tree.GetTopicCopy(PathOf(tree, {"ERROR"}), copy));
    // Counting does not depend on that lookup: the nine topics of Sample() and the one named ERROR
    // make ten, and ERROR adds no item to the nine.
    int topics = 0, media = 0;
    tree.CountTopicsAndMedia(topics, media);
    EXPECT_EQ(topics, 10);
    EXPECT_EQ(media, 9);
    ExpectConsistent(tree);
}

TEST(ContentsTree, AddingItemsAndTopics) {
    CContentsTree tree;
    // An item without a type is refused.
    EXPECT_FALSE(tree.AddMediaItemByNames(Item(MT_NONE, "n", "u"), TRUE));
    // An item without topic names goes to the category topic of its type. The first call creates
    // "Video Files" and the second finds it, so there is one topic with two items.
    EXPECT_TRUE(tree.AddMediaItemByNames(Item(MT_VIDF, "v1", "/v1.mkv"), TRUE));
    EXPECT_TRUE(tree.AddMediaItemByNames(Item(MT_VIDF, "v2", "/v2.mkv"), TRUE));
    ASSERT_EQ(Names(tree.m_Topics), "Video Files");
    EXPECT_EQ(tree.m_Topics[0].m_nType, MT_VIDF);
    EXPECT_EQ(tree.m_Topics[0].m_Media.GetSize(), 2);
    EXPECT_EQ(U8(tree.m_Topics[0].m_Media[1].GetTopicNamesText()), "Video Files");
    EXPECT_EQ(U8(tree.m_LastTopic.GetName()), "Video Files");

    // Adding creates each missing topic along the names, and those take the item's type. Names are
    // matched with their case, so "a" becomes a third root topic beside "A".
    EXPECT_TRUE(tree.AddMediaItemByNames(Item(MT_AUDU, "s", "http://s", {"A", "B", "C"}), TRUE));
    EXPECT_TRUE(tree.AddMediaItemByNames(Item(MT_AUDU, "t", "http://t", {"A", "B"}), TRUE));
    EXPECT_TRUE(tree.AddMediaItemByNames(Item(MT_AUDU, "u", "http://u", {"a"}), TRUE));
    EXPECT_EQ(Names(tree.m_Topics), "Video Files,A,a");
    EXPECT_EQ(tree.FindTopic(PathOf(tree, {"A", "B", "C"})).m_nType, MT_AUDU);
    EXPECT_EQ(tree.FindTopic(PathOf(tree, {"A", "B"})).m_Media.GetSize(), 1);
    EXPECT_EQ(U8(tree.m_LastTopic.GetName()), "a");
    ExpectConsistent(tree);

    CNodeArray ab = PathOf(tree, {"A", "B"});
    CMediaArray list;
    list.Add(Item(MT_AUDU, "t", "http://t", {"A", "B"}));  // already there
    list.Add(Item(MT_AUDU, "new", "http://n", {"A", "B"}));
    list.Add(Item(MT_AUDU, "new", "http://n", {"A", "B"}));  // twice in the list: both go in
    EXPECT_TRUE(tree.AddMediaItems(ab, list, TRUE));
    // One item was there before and two are added. The list is compared with the topic's content,
    // not with itself.
    EXPECT_EQ(tree.FindTopic(ab).m_Media.GetSize(), 3);
    EXPECT_FALSE(tree.AddMediaItems(ab, CMediaArray(), TRUE));

    CStringArray names;
    EXPECT_FALSE(tree.AddTopicByNames(names, MT_AUDU, TRUE));
    names.Add(u"A");
    // The missing type is refused even though topic A exists.
    EXPECT_FALSE(tree.AddTopicByNames(names, MT_NONE, TRUE));
    EXPECT_TRUE(tree.AddTopicByNames(names, MT_VIDU, TRUE));  // existing topic: no error
    EXPECT_EQ(Names(tree.m_Topics), "Video Files,A,a");
    // Adding an existing topic again leaves its type alone: the MT_VIDU given above is not taken
    // over.
    EXPECT_EQ(tree.m_Topics[1].m_nType, MT_AUDU);

    // The branch is built outside the tree, with paths that hold only a name and items that carry
    // the topic name "old". AddChildTopic has to rewrite paths and item names through all its
    // levels.
    CTopic child;
    child.m_nType = MT_VIDU;
    child.m_Path.SetLastName(u"Kid");
    child.m_Media.Add(Item(MT_VIDU, "k", "http://k", {"old"}));
    CTopic grand;
    grand.m_Path.SetLastName(u"Grand");
    grand.m_Media.Add(Item(MT_VIDU, "g", "http://g", {"old"}));
    child.m_Children.Add(grand);
    // A parent must be named by a path, so this call can't add a root topic; an empty child topic
    // is refused as well.
    EXPECT_FALSE(tree.AddChildTopic(CNodeArray(), child, TRUE));
    EXPECT_FALSE(tree.AddChildTopic(PathOf(tree, {"A"}), CTopic(), TRUE));
    EXPECT_TRUE(tree.AddChildTopic(PathOf(tree, {"A"}), child, TRUE));
    EXPECT_EQ(U8(tree.m_LastTopic.m_Path.GetPathText()), "A\\Kid");
    EXPECT_EQ(U8(tree.FindTopic(PathOf(tree, {"A", "Kid", "Grand"})).m_Media[0].GetTopicNamesText()), "A,Kid,Grand");
    ExpectConsistent(tree);
}

TEST(ContentsTree, ItemOperations) {
    CContentsTree tree = Sample();
    CNodeArray a = PathOf(tree, {"A"}), c = PathOf(tree, {"C"});
    // A copy, since the edit below looks for the old item by its value while the one in the tree
    // changes.
    CMediaItem ia = tree.m_Topics[0].m_Media[0];
    CMediaItem edited = ia;
    edited.m_strName = u"edited";
    EXPECT_TRUE(tree.EditMediaItem(a, ia, edited, TRUE));
    // The same edit fails the second time because no item equal to the old one is left.
    EXPECT_FALSE(tree.EditMediaItem(a, ia, edited, TRUE));
    EXPECT_TRUE(tree.SetFavorite(a, edited, 1, TRUE));
    EXPECT_EQ(tree.m_LastTopic.m_Media[0].m_bFavorite, 1);

    CMediaItem second = Item(MT_AUDU, "Alpha", "http://al", {"A"});
    tree.AddMediaItem(a, second, FALSE);
    EXPECT_TRUE(tree.SortMedia(a, TRUE, TRUE));
    EXPECT_EQ(U8(tree.m_Topics[0].m_Media[0].m_strName), "Alpha");

    // Topic A holds Alpha and edited by now, so the moved item lands at index 2 with its topic
    // names changed from C to A.
    CMediaItem moved = tree.m_Topics[2].m_Media[0];
    EXPECT_TRUE(tree.MoveMediaItem(moved, c, a));
    EXPECT_TRUE(tree.m_Topics[2].m_Media.IsEmpty());
    EXPECT_EQ(U8(tree.m_Topics[0].m_Media[2].GetTopicNamesText()), "A");
    // C no longer has the item, so the removal fails, but the add to A comes first and is not
    // undone. That makes four items in A.
    EXPECT_FALSE(tree.MoveMediaItem(moved, c, a));  // copy stays in the target all the same
    EXPECT_EQ(tree.m_Topics[0].m_Media.GetSize(), 4);

    CMediaArray two;
    two.Add(tree.m_Topics[0].m_Media[0]);
    two.Add(tree.m_Topics[0].m_Media[1]);
    EXPECT_TRUE(tree.MoveMediaItems(two, a, c, TRUE));
    EXPECT_EQ(U8(tree.m_LastTopic.GetName()), "C");
    EXPECT_EQ(tree.m_Topics[2].m_Media.GetSize(), 2);

    CMediaArray some;
    some.Add(tree.m_Topics[2].m_Media[0]);
    some.Add(Item(MT_AUDU, "absent", "x", {"C"}));
    some.Add(tree.m_Topics[2].m_Media[1]);
    tree.m_LastTopic.Reset();
    // The first item is removed, the absent one stops the run and the third is not reached, so one
    // of two is left. On failure m_LastTopic is not filled, which the reset above makes visible.
    EXPECT_FALSE(tree.DeleteMediaItems(c, some, TRUE));
    EXPECT_EQ(tree.m_Topics[2].m_Media.GetSize(), 1);  // removals before the miss stay
    EXPECT_TRUE(tree.m_LastTopic.m_Path.IsEmpty());
    EXPECT_TRUE(tree.DeleteMediaItem(c, tree.m_Topics[2].m_Media[0], TRUE));
    EXPECT_FALSE(tree.DeleteMediaItem(c, moved, TRUE));
    ExpectConsistent(tree);
}

TEST(ContentsTree, FavoritesGathering) {
    CContentsTree none;
    none.AddMediaItemByNames(Item(MT_AUDU, "n", "u"), FALSE);
    CMediaArray items;
    CNodesArArray paths;
    // The leftover item and the count of 9 show that the outputs are cleared even when nothing is
    // found.
    items.Add(Item(MT_AUDU, "stale", "u"));
    int count = 9;
    EXPECT_FALSE(none.GatherFavorites(items, paths, count));
    EXPECT_TRUE(items.IsEmpty());
    EXPECT_EQ(count, 0);

    CContentsTree tree = Sample();
    // Item B joins the two favourites that Sample() sets, which makes three.
    tree.SetFavorite(PathOf(tree, {"B"}), tree.m_Topics[1].m_Media[0], 1, FALSE);
    EXPECT_TRUE(tree.GatherFavorites(items, paths, count));
    ASSERT_EQ(count, 3);
    // Depth-first, a topic's own items before its children.
    EXPECT_EQ(U8(items[0].m_strName), "item B");
    EXPECT_EQ(U8(items[1].m_strName), "b1a");
    EXPECT_EQ(U8(items[2].m_strName), "d1");
    // paths runs in parallel with items: the entry at the same position is the path of the topic
    // that holds the item.
    EXPECT_EQ(U8(paths[1].GetPathText()), "B\\B1\\B1a");
    EXPECT_EQ(paths[2][0].m_nIndex, 3);
}

TEST(ContentsTree, EditTopic) {
    CContentsTree tree = Sample();
    CNodeArray b = PathOf(tree, {"B"});
    // Keeping the same name and type counts as a success, not as a clash with itself.
    EXPECT_TRUE(tree.EditTopic(b, u"B", tree.m_Topics[1].m_nType, TRUE));
    EXPECT_EQ(U8(tree.m_Topics[1].GetName()), "B");
    EXPECT_TRUE(tree.EditTopic(b, u"Bee", MT_VIDU, TRUE));
    EXPECT_EQ(tree.m_Topics[1].m_nType, MT_VIDU);
    EXPECT_EQ(U8(tree.m_LastTopic.GetName()), "Bee");
    // b still holds the old name, so the rename makes it stale and the later edit through it
    // fails. The items further down must carry the new name as well.
    EXPECT_TRUE(CContentsTree::IsError(tree.FindTopic(b)));
    EXPECT_EQ(U8(tree.FindTopic(PathOf(tree, {"Bee", "B1", "B1a"})).m_Media[0].GetTopicNamesText()), "Bee,B1,B1a");
    EXPECT_FALSE(tree.EditTopic(b, u"X", 1, TRUE));
    ExpectConsistent(tree);
}

TEST(ContentsTree, DeleteRenumbers) {
    CContentsTree tree = Sample();
    EXPECT_FALSE(tree.DeleteTopic(CNodeArray(), TRUE));
    CNodeArray wrongName = PathOf(tree, {"C"});
    wrongName.SetLastName(u"Z");
    EXPECT_FALSE(tree.DeleteTopic(wrongName, TRUE));
    // D and E move up one place, so D's index goes from 3 to 2. The first index in D1's path must
    // follow, since it names the same ancestor.
    EXPECT_TRUE(tree.DeleteTopic(PathOf(tree, {"C"}), TRUE));
    EXPECT_EQ(Names(tree.m_Topics), "A,B,D,E");
    EXPECT_EQ(tree.m_Topics[2].m_Path[0].m_nIndex, 2);
    EXPECT_EQ(tree.m_Topics[3].m_Path[0].m_nIndex, 3);
    EXPECT_EQ(tree.m_Topics[2].m_Children[0].m_Path[0].m_nIndex, 2);
    EXPECT_EQ(U8(tree.m_LastTopic.GetName()), "B");  // the topic before the removed one
    ExpectConsistent(tree);

    EXPECT_TRUE(tree.DeleteTopic(PathOf(tree, {"A"}), TRUE));
    EXPECT_EQ(U8(tree.m_LastTopic.GetName()), "B");  // removed index 0: the new first one

    // For a child topic m_LastTopic is the parent. B2 takes over index 0, which changes the second
    // item of its path and not the first.
    EXPECT_TRUE(tree.DeleteTopic(PathOf(tree, {"B", "B1"}), TRUE));
    EXPECT_EQ(U8(tree.m_LastTopic.GetName()), "B");
    EXPECT_EQ(tree.m_Topics[0].m_Children[0].m_Path[1].m_nIndex, 0);
    EXPECT_EQ(U8(tree.m_Topics[0].m_Children[0].GetName()), "B2");
    ExpectConsistent(tree);

    CContentsTree one;
    one.AddMediaItemByNames(Item(MT_AUDU, "n", "u", {"Only"}), FALSE);
    // With no topic left there is nothing to show, so m_LastTopic must keep this marker.
    one.m_LastTopic.m_Path.SetLastName(u"marker");
    EXPECT_TRUE(one.DeleteTopic(PathOf(one, {"Only"}), TRUE));
    EXPECT_TRUE(one.m_Topics.IsEmpty());
    EXPECT_EQ(U8(one.m_LastTopic.GetName()), "marker");
}

TEST(ContentsTree, ReorderTopic) {
    struct Case {
        const char* src;
        const char* dst;
        BOOL after;
        const char* expect;
        const char* shown;
    } roots[] = {
        {"A", "C", 1, "B,C,A,D,E", "A"}, {"D", "B", 0, "A,D,B,C,E", "D"},         {"A", "E", 1, "B,C,D,E,A", "A"},
        {"E", "A", 0, "E,A,B,C,D", "E"}, {"C", "Favorites", 1, "C,A,B,D,E", "C"}, {"B", "B", 0, "A,B,C,D,E", "B"},
    };
    // Each case starts from a new Sample(). A placed after C gives B,C,A,D,E: taking A out shifts
    // C down by one, and the target position has to allow for that. A topic dropped on itself
    // succeeds and changes nothing.
    for (const auto& c : roots) {
        CContentsTree tree = Sample();
        CNodeArray dst;
        // Favorites is not a topic in the tree, so PathOf() would fail on it. As a target it sends
        // the source to the first place, even with the after flag set.
        if (std::string(c.dst) == "Favorites")
            dst.Add(CNodeItem(u"Favorites", 0));
        else
            dst = PathOf(tree, {c.dst});
        EXPECT_TRUE(tree.ReorderTopic(PathOf(tree, {c.src}), dst, c.after, TRUE)) << c.src << c.dst;
        EXPECT_EQ(Names(tree.m_Topics), c.expect) << c.src << c.dst;
        EXPECT_EQ(U8(tree.m_LastTopic.GetName()), c.shown);
        // The path in m_LastTopic must hold the new index, or this lookup would give the error
        // topic.
        EXPECT_FALSE(CContentsTree::IsError(tree.FindTopic(tree.m_LastTopic.m_Path)));
        ExpectConsistent(tree);
    }

    CContentsTree tree = Sample();
    // Gives B a third child, so the move below passes over more than one sibling.
    tree.AddTopicByNames(
        [] {
            CStringArray s;
            s.Add(u"B");
            s.Add(u"B3");
            return s;
        }(),
        MT_AUDU, FALSE);
    EXPECT_TRUE(tree.ReorderTopic(PathOf(tree, {"B", "B1"}), PathOf(tree, {"B", "B3"}), 1, TRUE));
    EXPECT_EQ(Names(tree.m_Topics[1].m_Children), "B2,B3,B1");
    EXPECT_TRUE(tree.ReorderTopic(PathOf(tree, {"B", "B1"}), PathOf(tree, {"B", "B2"}), 0, TRUE));
    EXPECT_EQ(Names(tree.m_Topics[1].m_Children), "B1,B2,B3");
    EXPECT_EQ(U8(tree.FindTopic(tree.m_LastTopic.m_Path).GetName()), "B1");
    EXPECT_EQ(U8(tree.FindTopic(PathOf(tree, {"B", "B1", "B1a"})).m_Media[0].GetTopicNamesText()), "B,B1,B1a");
    ExpectConsistent(tree);
    // Reordering works among siblings only; a target with another parent is refused.
    EXPECT_FALSE(tree.ReorderTopic(PathOf(tree, {"B", "B1"}), PathOf(tree, {"A"}), 0, TRUE));
}

TEST(ContentsTree, MoveTopicModes) {
    {  // mode 1 into a later sibling: last child, descendants' items follow
        CContentsTree tree = Sample();
        // Mode 1 makes the source the last child of the target. Once B has left the root, D's
        // index drops from 3 to 2, and the path in m_LastTopic must show that.
        EXPECT_TRUE(tree.MoveTopic(PathOf(tree, {"B"}), PathOf(tree, {"D"}), 1, TRUE));
        EXPECT_EQ(Names(tree.m_Topics), "A,C,D,E");
        EXPECT_EQ(Names(tree.m_Topics[2].m_Children), "D1,B");
        EXPECT_EQ(U8(tree.FindTopic(PathOf(tree, {"D", "B", "B1", "B1a"})).m_Media[0].GetTopicNamesText()),
                  "D,B,B1,B1a");
        EXPECT_EQ(U8(tree.m_LastTopic.m_Path.GetPathText()), "D\\B");
        EXPECT_EQ(U8(tree.FindTopic(tree.m_LastTopic.m_Path).GetName()), "B");
        ExpectConsistent(tree);
    }
    {  // mode 1 into an earlier topic
        CContentsTree tree = Sample();
        EXPECT_TRUE(tree.MoveTopic(PathOf(tree, {"D"}), PathOf(tree, {"B", "B1"}), 1, TRUE));
        EXPECT_EQ(Names(tree.m_Topics), "A,B,C,E");
        EXPECT_EQ(Names(tree.m_Topics[1].m_Children[0].m_Children), "B1a,D");
        EXPECT_EQ(U8(tree.FindTopic(tree.m_LastTopic.m_Path).GetName()), "D");
        ExpectConsistent(tree);
    }
    {  // modes 2 and 3 among siblings go through the reorder
        CContentsTree tree = Sample();
        // Mode 2 puts the source before the target and mode 3 after it.
        EXPECT_TRUE(tree.MoveTopic(PathOf(tree, {"E"}), PathOf(tree, {"B"}), 2, TRUE));
        EXPECT_EQ(Names(tree.m_Topics), "A,E,B,C,D");
        EXPECT_TRUE(tree.MoveTopic(PathOf(tree, {"A"}), PathOf(tree, {"C"}), 3, TRUE));
        EXPECT_EQ(Names(tree.m_Topics), "E,B,C,A,D");
        ExpectConsistent(tree);
    }
    {  // mode 2 to another parent, source before target (the insert comes first)
        CContentsTree tree = Sample();
        // A goes in under D while D still has index 3; taking A out of the root then moves D to 2.
        // The new path must end up with 2 as its first index.
        EXPECT_TRUE(tree.MoveTopic(PathOf(tree, {"A"}), PathOf(tree, {"D", "D1"}), 2, TRUE));
        EXPECT_EQ(Names(tree.m_Topics), "B,C,D,E");
        EXPECT_EQ(Names(tree.m_Topics[2].m_Children), "A,D1");
        EXPECT_EQ(U8(tree.m_LastTopic.m_Path.GetPathText()), "D\\A");
        EXPECT_EQ(tree.m_LastTopic.m_Path[0].m_nIndex, 2);
        EXPECT_EQ(U8(tree.FindTopic(tree.m_LastTopic.m_Path).GetName()), "A");
        EXPECT_EQ(U8(tree.m_Topics[2].m_Children[0].m_Media[0].GetTopicNamesText()), "D,A");
        ExpectConsistent(tree);
    }
    {  // mode 3 to the root from below, source after target
        CContentsTree tree = Sample();
        // The reverse case: putting D1 in at root index 1 pushes D from 3 to 4, so the old D1 must
        // be removed through the shifted index.
        EXPECT_TRUE(tree.MoveTopic(PathOf(tree, {"D", "D1"}), PathOf(tree, {"A"}), 3, TRUE));
        EXPECT_EQ(Names(tree.m_Topics), "A,D1,B,C,D,E");
        EXPECT_TRUE(tree.m_Topics[4].m_Children.IsEmpty());
        EXPECT_EQ(U8(tree.FindTopic(tree.m_LastTopic.m_Path).GetName()), "D1");
        ExpectConsistent(tree);
    }
    {  // past the end of the target's parent: appended
        CContentsTree tree = Sample();
        // B2 is the last child, so the place after it is one past the end. B is at root index 0
        // afterwards because A has left.
        EXPECT_TRUE(tree.MoveTopic(PathOf(tree, {"A"}), PathOf(tree, {"B", "B2"}), 3, TRUE));
        EXPECT_EQ(Names(tree.m_Topics[0].m_Children), "B1,B2,A");
        ExpectConsistent(tree);
    }
}

TEST(ContentsTree, MoveTopicRefusals) {
    CContentsTree tree = Sample();
    const CTopicArray before = tree.m_Topics;
    // Compares root names and, for each root topic, the number of children and items. The name
    // check is fatal so that the loop does not index a shorter list.
    auto same = [&] {
        ASSERT_EQ(Names(tree.m_Topics), Names(before));
        for (INT_PTR i = 0; i < before.GetSize(); ++i) {
            EXPECT_EQ(tree.m_Topics[i].m_Children.GetSize(), before[i].m_Children.GetSize());
            EXPECT_EQ(tree.m_Topics[i].m_Media.GetSize(), before[i].m_Media.GetSize());
        }
    };
    CNodeArray b = PathOf(tree, {"B"}), b1a = PathOf(tree, {"B", "B1", "B1a"});
    // A topic can't go into itself or its own descendant, nor beside one of them in modes 2 and 3,
    // since the new parent would then lie inside the branch being moved.
    EXPECT_FALSE(tree.MoveTopic(b, b, 1, TRUE));
    EXPECT_FALSE(tree.MoveTopic(b, b1a, 1, TRUE));
    EXPECT_FALSE(tree.MoveTopic(b, PathOf(tree, {"B", "B2"}), 2, TRUE));
    EXPECT_FALSE(tree.MoveTopic(b, b1a, 3, TRUE));
    // Modes 0 and 4 lie just outside the accepted range of 1 to 3.
    EXPECT_FALSE(tree.MoveTopic(b, PathOf(tree, {"C"}), 0, TRUE));
    EXPECT_FALSE(tree.MoveTopic(b, PathOf(tree, {"C"}), 4, TRUE));
    CNodeArray missing;
    missing.Add(CNodeItem(u"Q", 9));
    EXPECT_FALSE(tree.MoveTopic(b, missing, 1, TRUE));
    EXPECT_FALSE(tree.MoveTopic(missing, b, 1, TRUE));
    // Checked once at the end, so a refused call that had already put in or taken out a topic
    // would show here.
    same();
    ExpectConsistent(tree);
}
