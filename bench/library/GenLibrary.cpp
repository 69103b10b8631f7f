// Writes the same library twice: as a Contents file of N items (with the program's own writer)
// and as an SQLite table of the same rows, for the read-and-rewrite benchmark (run.sh).
//
// usage: bench_library_gen ITEMS OUT.dat OUT.sqlite

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/KorvoApp.h"
#include "app/KorvoDoc.h"

namespace {
// The shape of a real library: a few root topics, a level of sub-topics, mostly streams.
constexpr int kRoots = 12;
// With 12 roots this gives 192 topic pairs; item 192 is back at the pair of item 0.
constexpr int kChildren = 16;

// Must hold kRoots names: a missing one would be a null pointer, which std::string cannot be built
// from.
const char* const kRootNames[kRoots] = {"Radio", "News",    "Jazz",        "Classical", "Rock",  "Pop",
                                        "Talk",  "Électro", "World Music", "Podcasts",  "Films", "Concerts"};

std::string Name(int i) {
    static const char* const words[] = {"Smooth", "Radio",  "FM",      "Classic", "Hits",  "Live",  "Café", "Nacht",
                                        "Deep",   "Public", "Station", "Música",  "Blues", "Night", "Ö1"};
    std::string s = "Station " + std::to_string(i);
    // Item 1 takes words 7 and 12, "Station 1 Nacht Blues". The word pairs repeat after 15 items,
    // so the number is what keeps names distinct.
    for (int k = 0; k < 2; ++k) s += std::string(" ") + words[(i * 7 + k * 5) % 15];
    return s;
}

std::string Url(int i) {
    return "http://s" + std::to_string(i % 97) + ".example.net:8000/live/" + std::to_string(i) + ".mp3";
}

int Fail(const char* what) {
    std::fprintf(stderr, "bench_library_gen: %s\n", what);
    return 1;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Fail("usage: bench_library_gen ITEMS OUT.dat OUT.sqlite");
    // Text that is no number gives 0, which the check below turns away.
    const int items = std::atoi(argv[1]);
    if (items <= 0) return Fail("ITEMS must be a positive number");

    CKorvoApp app;
    CKorvoDoc doc;
    // A table left from an earlier run would make CREATE TABLE fail, and the BEGIN after it would
    // not run.
    std::remove(argv[3]);
    sqlite3* db = nullptr;
    if (sqlite3_open(argv[3], &db) != SQLITE_OK) return Fail("cannot create the SQLite file");
    // One transaction spans the whole loop up to COMMIT; otherwise SQLite would commit row by row.
    sqlite3_exec(db,
                 "CREATE TABLE items(type INTEGER, name TEXT, url TEXT, topics TEXT, favorite INTEGER);"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO items VALUES(?,?,?,?,?)", -1, &ins, nullptr);

    for (int i = 0; i < items; ++i) {
        CMediaItem item;
        // Items 9, 19, 29 and so on get the other type, one in ten.
        item.m_nType = i % 10 == 9 ? MT_VIDU : MT_AUDU;
        std::string root = kRootNames[i % kRoots];
        std::string child = "Sub-topic " + std::to_string((i / kRoots) % kChildren);
        std::string name = Name(i), url = Url(i);
        item.m_strName = CString::FromUtf8(name);
        item.m_strUrl = CString::FromUtf8(url);
        item.m_TopicNames.Add(CString::FromUtf8(root));
        item.m_TopicNames.Add(CString::FromUtf8(child));
        item.m_bFavorite = i % 50 == 0;
        doc.m_Contents.AddMediaItemByNames(item, FALSE);

        // The document takes the two topics as separate names, the table as one text, such as
        // "Radio,Sub-topic 0" for item 0.
        std::string topics = root + "," + child;
        sqlite3_bind_int(ins, 1, item.m_nType);
        sqlite3_bind_text(ins, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, url.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 4, topics.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(ins, 5, item.m_bFavorite);
        sqlite3_step(ins);
        // A stepped statement must be reset before it can be bound again; the next pass then
        // overwrites all five values.
        sqlite3_reset(ins);
    }
    // Comes before the close, which SQLite refuses while a statement is still open.
    sqlite3_finalize(ins);
    bool ok = sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!ok) return Fail("cannot write the SQLite file");
    if (!doc.WriteContentsFile(CString::FromUtf8(argv[2]))) return Fail("cannot write the Contents file");
    return 0;
}
