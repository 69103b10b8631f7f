// The station database reader on arbitrary files: never more than the file can hold, and what
// it accepts is written and read back unchanged.

#include "radio/RadioBrowseDb.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace korvo_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SilenceMessageBoxes();
    CString path = WriteInput("radio-db", data, size);
    CRadioBrowseDb db;
    CString err;
    CRadioBrowseDb::LoadResult r = db.LoadFromFile(path, &err);
    if (r == CRadioBrowseDb::loadBadFile) Check(!err.IsEmpty(), "a bad file is named");
    // Every record takes at least 5 bytes of the file.
    INT_PTR records = db.m_stations.GetSize() + db.m_countries.GetSize() + db.m_tags.GetSize() + db.m_states.GetSize() +
                      db.m_languages.GetSize();
    Check(static_cast<size_t>(records) * 5 <= size, "no more records than the file holds");
    if (r != CRadioBrowseDb::loadOk) return 0;

    CString again = path + u".again";
    Check(db.SaveToFile(again, &err), "an accepted database can be written");
    CRadioBrowseDb back;
    Check(back.LoadFromFile(again, &err) == CRadioBrowseDb::loadOk, "and read back");
    Check(back.m_stations.GetSize() == db.m_stations.GetSize() && back.m_tags.GetSize() == db.m_tags.GetSize() &&
              back.m_states.GetSize() == db.m_states.GetSize() &&
              back.m_countries.GetSize() == db.m_countries.GetSize() &&
              back.m_languages.GetSize() == db.m_languages.GetSize(),
          "the same counts after a round trip");
    for (INT_PTR i = 0; i < db.m_stations.GetSize(); ++i)
        Check(back.m_stations[i].m_strName == db.m_stations[i].m_strName &&
                  back.m_stations[i].m_nClicks == db.m_stations[i].m_nClicks,
              "the same stations after a round trip");
    std::remove(again.ToUtf8().c_str());
    return 0;
}
