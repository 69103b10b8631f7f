// The Contents file and the user settings file, field by field, little-endian.

#include <algorithm>
#include <cstring>

#include "app/ContentsPrefetch.h"
#include "app/ContentsRead.h"
#include "app/KorvoDoc.h"
#include "platform/core/Archive.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"

namespace {
// The Contents file is written in large blocks: a library of many items is megabytes.
constexpr int kContentsBuffer = 1 << 18;

// IsDataFile joins these names to the data folder. A match is what makes ReportUnreadable try to
// keep a copy and lets a path be barred from overwriting.
const char16_t* const kDataFileNames[] = {u"KorvoContents.dat", u"KorvoUser.dat", u"RadioBrowse.dat"};

// Either slash counts and the later one wins: in C:\a/b.dat they stand at 2 and 4, so 4 is
// returned. With no separator the result is -1, and FileNameOf then takes the whole path from
// position 0.
int SeparatorAt(const CString& path) { return std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\')); }
CString FileNameOf(const CString& path) { return path.Mid(SeparatorAt(path) + 1); }
CString FolderOf(const CString& path) {
    int at = SeparatorAt(path);
    // A bare file name lies in the current directory. A separator at 0 is the root, for which
    // Left(0) would give an empty folder.
    return at < 0 ? GetCurrentDirectoryString() : (at == 0 ? CString(u"/") : path.Left(at));
}

// Fields go out one by one in fixed widths: five ints (20 bytes), eight single bytes and 32
// two-byte name units (64), 92 in all. ReadFont picks them up by offset, so a change of order here
// needs the same change there.
void WriteFont(CArchive& ar, const LOGFONTW& lf) {
    ar << static_cast<int>(lf.lfHeight) << static_cast<int>(lf.lfWidth) << static_cast<int>(lf.lfEscapement)
       << static_cast<int>(lf.lfOrientation) << static_cast<int>(lf.lfWeight);
    ar << lf.lfItalic << lf.lfUnderline << lf.lfStrikeOut << lf.lfCharSet << lf.lfOutPrecision << lf.lfClipPrecision
       << lf.lfQuality << lf.lfPitchAndFamily;
    for (WCHAR c : lf.lfFaceName) ar << static_cast<WORD>(c);
}

// Reads all 92 bytes before the font is replaced: a short file leaves it whole.
void ReadFont(CArchive& ar, LOGFONTW& out) {
    // The struct's size stands in for the stored size, so the two must agree at 92 bytes.
    BYTE raw[sizeof(LOGFONTW)];
    ar.ReadExact(raw, sizeof raw);
    // Puts four bytes together, lowest first: F4 FF FF FF gives -12, a usual kind of font height.
    // Each byte is widened to DWORD before the shift, so the top one cannot run into the sign bit
    // of an int.
    auto i32 = [&](int at) {
        return static_cast<LONG>(static_cast<DWORD>(raw[at]) | static_cast<DWORD>(raw[at + 1]) << 8 |
                                 static_cast<DWORD>(raw[at + 2]) << 16 | static_cast<DWORD>(raw[at + 3]) << 24);
    };
    LOGFONTW lf;
    lf.lfHeight = i32(0);
    lf.lfWidth = i32(4);
    lf.lfEscapement = i32(8);
    lf.lfOrientation = i32(12);
    lf.lfWeight = i32(16);
    lf.lfItalic = raw[20];
    lf.lfUnderline = raw[21];
    lf.lfStrikeOut = raw[22];
    lf.lfCharSet = raw[23];
    lf.lfOutPrecision = raw[24];
    lf.lfClipPrecision = raw[25];
    lf.lfQuality = raw[26];
    lf.lfPitchAndFamily = raw[27];
    // Name unit k starts at byte 28 + 2k, so the last one, k = 31, uses bytes 90 and 91 and ends
    // the block exactly.
    for (int k = 0; k < LF_FACESIZE; ++k) lf.lfFaceName[k] = static_cast<WCHAR>(raw[28 + 2 * k] | raw[29 + 2 * k] << 8);
    // A value the toolkit cannot take would stop the program at every start.
    ValidateLogFont(lf, DefaultPaneFont());
    out = lf;
}
}  // namespace

// Writes a topic, then its children by recursion, parent first. Each list is preceded by its
// count, so the nested tree needs no end marks.
void CKorvoDoc::WriteTopic(CArchive& ar, const CTopic& topic) {
    // A topic that has an alias is stored under the alias, both in its path and in the topic names
    // of items. The result is a reference, either into m_Aliases or to the name passed in, so
    // nothing is copied.
    auto alias = [this](const CString& name) -> const CString& {
        const CString* a = m_Aliases.FindAliasOfTopic(name);
        return a ? *a : name;
    };
    ar << static_cast<int>(topic.m_Path.GetSize());
    for (const auto& step : topic.m_Path) ar << alias(step.m_strName) << step.m_nIndex;
    ar << topic.m_nType;
    ar << static_cast<int>(topic.m_Media.GetSize());
    for (const auto& item : topic.m_Media) {
        ar << item.m_nType << item.m_strName << item.m_strUrl;
        ar << static_cast<int>(item.m_TopicNames.GetSize());
        for (const auto& name : item.m_TopicNames) ar << alias(name);
        ar << item.m_bFavorite;
    }
    ar << static_cast<int>(topic.m_Children.GetSize());
    for (const auto& child : topic.m_Children) WriteTopic(ar, child);
}

// MayOverwrite comes before the open, so a file that was unreadable and has no copy is not
// touched. Commit is reached only when every write and the archive's Close went through; a
// CException at any point leads to Abort and FALSE.
BOOL CKorvoDoc::WriteContentsFile(const CString& path) {
    if (!MayOverwrite(path)) return FALSE;
    CAtomicFile file;
    CFileException fe;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite, &fe)) {
        fe.ReportError();
        return FALSE;
    }
    try {
        CArchive ar(&file, CArchive::store, kContentsBuffer);
        ar << 1;
        ar << static_cast<int>(m_Contents.m_Topics.GetSize());
        for (const auto& topic : m_Contents.m_Topics) WriteTopic(ar, topic);
        // Close flushes what is still in the buffer, up to 256 KB, and may throw. It must come
        // before Commit, or the end of the tree would be missing from the file.
        ar.Close();
        file.Commit();
    } catch (CException& e) {
        e.ReportError();
        file.Abort();
        return FALSE;
    }
    return TRUE;
}

// TRUE means that topics were loaded. A readable file with no topics still replaces the tree, yet
// returns FALSE.
BOOL CKorvoDoc::ReadContentsFile(const CString& path) {
    // read already while the windows were made, or read now
    CContentsRead read;
    if (!ContentsPrefetch().Take(path, m_Aliases, read)) read.Read(path, m_Aliases);
    switch (read.m_result) {
        case CContentsRead::readOk: break;
        case CContentsRead::cannotOpen: {
            CString why;
            // An existing data file that cannot be opened goes through ReportUnreadable, so that a
            // copy is tried before a later save. A missing file, or one chosen from elsewhere,
            // gets just the plain open error.
            if (FileExists(path) && IsDataFile(path) && read.m_openError.GetErrorMessage(why))
                ReportUnreadable(path, why);
            else
                read.m_openError.ReportError();
            return FALSE;
        }
        case CContentsRead::emptyFile:
            // An empty library file is what a crashed writer leaves: say so at start.
            if (IsDataFile(path)) ReportUnreadable(path, u"The Contents file could not be read: it is empty.");
            return FALSE;
        case CContentsRead::badVersion:
            ReportUnreadable(path, u"User data file could not be read.", u"Korvo Application",
                             MB_OK | MB_ICONINFORMATION);
            return FALSE;
        case CContentsRead::damaged: {
            // Read into a tree of its own: a file that breaks off part-way changes nothing.
            const CString why = read.m_strWhy.IsEmpty() ? CString(u"The file is damaged.") : read.m_strWhy;
            CString text;
            if (IsDataFile(path)) {
                text.Format(u"The Contents file could not be read: %s", why);
            } else {
                text.Format(u"The Contents file could not be read: %s\nThe Contents were left as they were.", why);
            }
            ReportUnreadable(path, text);
            return FALSE;
        }
    }
    // Each failure case above has returned, so the old tree is dropped only once the new one is
    // complete.
    m_Contents.Reset();
    m_Contents.m_Topics = std::move(read.m_Topics);
    // Also for an empty file: the views must not keep showing the topics just replaced.
    Refresh(kRegather | kShowFavorites | kRebuildTree | kRefillList, nullptr);
    return m_Contents.m_Topics.IsEmpty() ? FALSE : TRUE;
}

// Whole paths are compared, so a KorvoUser.dat imported from another folder is no data file. While
// the data folder is unset, nothing is.
BOOL CKorvoDoc::IsDataFile(const CString& path) const {
    if (m_strDataFolder.IsEmpty()) return FALSE;
    for (const char16_t* name : kDataFileNames)
        if (path == PathJoin(m_strDataFolder, name)) return TRUE;
    return FALSE;
}

// For a data file this does more than show a message: it tries to keep a copy, and if that fails
// it lists the path in m_UnkeptUnreadable, which MayOverwrite consults before a save. Other files
// just get the text.
void CKorvoDoc::ReportUnreadable(const CString& path, const CString& strText, const CString& strCaption, UINT nType) {
    CString text = strText;
    if (IsDataFile(path)) {
        CString kept = KeepUnreadableCopy(path), note;
        if (kept.IsEmpty()) {
            note.Format(u"%s in %s could not be read, and no copy of it could be kept, so it will not be written over.",
                        FileNameOf(path), FolderOf(path));
            BOOL listed = FALSE;
            // A path is listed once only, because MayOverwrite removes a single entry when it
            // lifts the bar.
            for (const CString& p : m_UnkeptUnreadable) listed = listed || p == path;
            if (!listed) m_UnkeptUnreadable.Add(path);
        } else {
            note.Format(u"%s in %s could not be read. A copy of it was kept as %s before anything writes over it.",
                        FileNameOf(path), FolderOf(path), FileNameOf(kept));
        }
        text = text.IsEmpty() ? note : text + u"\n\n" + note;
    }
    // A data file has its note by now, so only another file reported without text ends here
    // silently.
    if (text.IsEmpty()) return;
    if (strCaption.IsEmpty())
        AfxMessageBox(text, nType);
    else
        MessageBox(nullptr, text, strCaption, nType);
}

// A path that is not listed may be written at once. A listed one gets another try at a copy on
// each save; the bar is lifted when that works or when the file is gone, and otherwise the user is
// told and the save is refused.
BOOL CKorvoDoc::MayOverwrite(const CString& path) {
    for (INT_PTR i = 0; i < m_UnkeptUnreadable.GetSize(); ++i) {
        if (m_UnkeptUnreadable[i] != path) continue;
        if (!FileExists(path) || !KeepUnreadableCopy(path).IsEmpty()) {
            m_UnkeptUnreadable.RemoveAt(i);
            return TRUE;
        }
        CString text;
        text.Format(u"%s could not be read at start and no copy of it could be kept, so it was not written over.",
                    path);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

// Open and write errors are returned without a message, unlike in WriteContentsFile; only a
// refusal by MayOverwrite shows a box.
BOOL CKorvoDoc::WriteUserFile(const CString& path) {
    if (!MayOverwrite(path)) return FALSE;
    CAtomicFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return FALSE;
    try {
        CArchive ar(&file, CArchive::store);
        // The layout version, checked first by ReadUserFile. In version 2 the two folders follow
        // the audio settings, and the right pane's font comes before the left one's.
        ar << 2;
        WriteFont(ar, m_RightPaneFont);
        WriteFont(ar, m_LeftPaneFont);
        m_lavSetup.Write(ar);
        ar << m_strVideoFolder << m_strContentsFolder;
        ar.Close();
        file.Commit();
    } catch (CException&) {
        file.Abort();
        return FALSE;
    }
    return TRUE;
}

BOOL CKorvoDoc::ReadUserFile(const CString& path) {
    CFile file;
    CFileException fe;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &fe)) {
        CString why;
        if (FileExists(path) && IsDataFile(path) && fe.GetErrorMessage(why))
            ReportUnreadable(path, u"The settings file could not be read: " + why);
        return FALSE;
    }
    // Read whole before anything is taken: a damaged file leaves the settings as they were.
    LOGFONTW right = m_RightPaneFont, left = m_LeftPaneFont;
    // Reading into a copy matters here: CLavSetup::Read keeps the fields it has already read when
    // it throws.
    CLavSetup lav = m_lavSetup;
    CString video = m_strVideoFolder, contents = m_strContentsFolder;
    try {
        // A file of zero length leaves the settings alone and shows no message.
        if (file.GetLength() == 0) return FALSE;
        CArchive ar(&file, CArchive::load);
        int version;
        ar >> version;
        // For a data file the report also tries to keep a copy, since the next save would write
        // the version 2 layout over the newer one.
        if (version >= 3) {
            if (IsDataFile(path))
                ReportUnreadable(path, u"The settings file was written by a newer version; the defaults are used.");
            return FALSE;
        }
        // no writer has used a version below 1: noise, or zeros where the file was lost
        if (version < 1) AfxThrowArchiveException(CArchiveException::badSchema, path);
        ReadFont(ar, right);
        ReadFont(ar, left);
        lav.Read(ar);
        // A version 1 file ends its known fields with the audio settings. The folders then keep
        // their present values, with which video and contents were filled.
        if (version == 2) {
            ar >> video;
            ar >> contents;
            // nothing follows the last field of the layout we write (older ones are let be)
            if (ar.BytesLeft() != 0) AfxThrowArchiveException(CArchiveException::badSchema, path);
        }
    } catch (CException& e) {
        // CFile::Abort closes without throwing, so the file is no longer held open when
        // ReportUnreadable tries to copy it.
        file.Abort();
        CString why;
        if (!e.GetErrorMessage(why)) why = u"The file is damaged.";
        if (IsDataFile(path)) ReportUnreadable(path, u"The settings file could not be read: " + why);
        return FALSE;
    }
    // Nothing is left to read, so the five settings change together or, on the returns above, not
    // at all.
    m_RightPaneFont = right;
    m_LeftPaneFont = left;
    m_lavSetup = lav;
    m_strVideoFolder = video;
    m_strContentsFolder = contents;
    return TRUE;
}
