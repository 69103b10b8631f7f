/*
 * Turns media items into text records of code and value lines, and reads such text back into a
 * topic tree. Writing walks the topics depth first through one recursive helper that lets
 * exceptions pass; the public functions around it catch them, show the message and return FALSE.
 * Reading feeds the lines to CMediaRecordReader, and ReadMediaRecordFile touches the tree only
 * once at least one valid record has come back.
 */
#include "files/MediaRecordFormat.h"

#include "files/MediaRecordReader.h"
#include "files/TextLines.h"

namespace {

// The comma goes in front of every name but the first, so topics with aliases "a" and "b" give
// "a,b" with no comma left over.
CString TopicNamesText(const CMediaItem& item, const CTopicStrAliasAr& aliases, BOOL bWriteAliases) {
    if (!bWriteAliases) return item.GetTopicNamesText();
    CString text;
    for (INT_PTR i = 0; i < item.m_TopicNames.GetSize(); ++i) {
        if (i > 0) text += u',';
        text += aliases.AliasOfTopic(item.m_TopicNames[i]);
    }
    return text;
}

// Exceptions are left to the caller, so an error deep in the tree ends the whole walk at one
// handler. nCount is added to and not reset here, which lets a caller sum several topics.
void WriteTopicRecordsRaw(const CTopic& topic, CStdioFileEx& file, const CTopicStrAliasAr& aliases, BOOL bExcludeDisc,
                          BOOL bWriteAliases, int& nCount) {
    for (const CMediaItem& item : topic.m_Media) {
        if (bExcludeDisc && IsDiscFileItem(item)) continue;
        WriteMediaRecord(file, item, aliases, bWriteAliases);
        ++nCount;
    }
    for (const CTopic& child : topic.m_Children)
        WriteTopicRecordsRaw(child, file, aliases, bExcludeDisc, bWriteAliases, nCount);
}

}  // namespace

// The type is tested first, so an item of another type is never a disc file, whatever its
// location. For the file types "C:\a.avi" and "/home/a.avi" both match, while a relative "a.avi"
// does not.
BOOL IsDiscFileItem(const CMediaItem& item) {
    if (item.m_nType != MT_VIDF && item.m_nType != MT_AUDF) return FALSE;
    return item.m_strUrl.Find(u":\\") >= 0 || item.m_strUrl.Left(1) == u"/";
}

BOOL WriteMediaRecordHeader(CStdioFileEx& file) {
    try {
        CString header;
        header += kCrLf;
        header += u"// Korvo Media List\r\n";
        header += kCrLf;
        header += u"// Media Record Format 0.1\r\n";
        header += u"// See MediaRecordFormat.txt for definitions.\r\n";
        file.WriteString(header);
        // Flush stays inside the try, so an exception it throws also ends in the message and
        // FALSE.
        file.Flush();
    } catch (const CException& e) {
        e.ReportError();
        return FALSE;
    }
    return TRUE;
}

// The record is built whole and handed over in a single WriteString call. Codes 6 and 7 are left
// out when there is nothing to say, while 0, 10 and 11 are always written.
void WriteMediaRecord(CStdioFileEx& file, const CMediaItem& item, const CTopicStrAliasAr& aliases, BOOL bWriteAliases) {
    CString record = CString(u"0\r\n") + item.GetTypeCode() + kCrLf;
    if (item.m_TopicNames.GetSize() > 0)
        record += CString(u"6\r\n") + OneLine(TopicNamesText(item, aliases, bWriteAliases)) + kCrLf;
    if (item.m_bFavorite) record += u"7\r\nyes\r\n";
    record += CString(u"10\r\n") + OneLine(item.m_strName) + kCrLf;
    record += CString(u"11\r\n") + OneLine(item.m_strUrl) + kCrLf;
    record += kCrLf;
    file.WriteString(record);
}

// Unlike WriteMediaRecords this neither writes the header nor zeroes nCount; a caller that wants
// them does both beforehand.
BOOL WriteTopicRecords(const CTopic& topic, CStdioFileEx& file, const CTopicStrAliasAr& aliases, BOOL bExcludeDisc,
                       BOOL bWriteAliases, int& nCount) {
    try {
        WriteTopicRecordsRaw(topic, file, aliases, bExcludeDisc, bWriteAliases, nCount);
        file.Flush();
    } catch (const CException& e) {
        e.ReportError();
        return FALSE;
    }
    return TRUE;
}

BOOL WriteMediaRecords(const CContentsTree& tree, CStdioFileEx& file, const CTopicStrAliasAr& aliases,
                       BOOL bExcludeDisc, BOOL bWriteAliases, int& nCount) {
    nCount = 0;
    if (tree.m_Topics.GetSize() == 0) return FALSE;
    if (!WriteMediaRecordHeader(file)) return FALSE;
    try {
        // Calls the raw helper and not WriteTopicRecords, so that all root topics share one try
        // and one flush. After an error nCount still holds the records counted up to that point.
        for (const CTopic& topic : tree.m_Topics)
            WriteTopicRecordsRaw(topic, file, aliases, bExcludeDisc, bWriteAliases, nCount);
        file.Flush();
    } catch (const CException& e) {
        e.ReportError();
        return FALSE;
    }
    return TRUE;
}

// Differs from WriteMediaRecord on purpose-built lines: codes 6 and 7 are always present, and
// topic names are never replaced by aliases.
CString MediaRecordClipboardText(const CMediaItem& item) {
    CString text = CString(u"0\r\n") + item.GetTypeCode() + kCrLf;
    text += CString(u"6\r\n") + OneLine(item.GetTopicNamesText()) + kCrLf;
    text += item.m_bFavorite ? u"7\r\nyes\r\n" : u"7\r\nno\r\n";
    text += CString(u"10\r\n") + OneLine(item.m_strName) + kCrLf;
    text += CString(u"11\r\n") + OneLine(item.m_strUrl) + kCrLf;
    return text;
}

BOOL ReadMediaRecords(const CString& fileName, const CTopicStrAliasAr& aliases, CMediaArray& items) {
    items.RemoveAll();
    CStdioFileEx file;
    if (!file.Open(fileName, CFile::typeText)) return FALSE;
    CMediaRecordReader reader(aliases);
    try {
        CString line;
        bool first = true;
        while (file.ReadString(line)) {
            // a UTF-8 signature would hide the first line's code
            if (first && line.Left(1) == u"\uFEFF") line = line.Mid(1);
            first = false;
            reader.AddLine(line);
        }
        // The reader stores a record when the next "0" arrives, so without this call the last
        // record of the file would be lost.
        reader.Finish();
        file.Close();
    } catch (const CException& e) {
        file.Abort();
        e.ReportError();
        return FALSE;
    }
    // Filled only after the whole file was read; an error on the way leaves the array empty, as it
    // was cleared at the start.
    items = reader.GetItems();
    return items.GetSize() > 0;
}

int PlaceItemsUnderTopic(CContentsTree& tree, const CMediaArray& items, const CString& topicName) {
    int n = 0;
    for (const CMediaItem& read : items) {
        CMediaItem item = read;
        // For the topic "Imports", an item without topics gets "Imports", one under "Jazz" gets
        // "Imports, Jazz", and one already starting with "Imports" stays as it is.
        if (item.m_TopicNames.GetSize() == 0)
            item.m_TopicNames.Add(topicName);
        else if (item.m_TopicNames[0] != topicName)
            item.m_TopicNames.InsertAt(0, topicName);
        // Showing copies the whole topic: only the last one shown is kept, so show only that.
        ++n;
        tree.AddMediaItemByNames(item, n == static_cast<int>(items.GetSize()));
    }
    return n;
}

BOOL ReadMediaRecordFile(CContentsTree& tree, const CString& fileName, const CString& topicName,
                         const CTopicStrAliasAr& aliases, int& nCount) {
    nCount = 0;
    CMediaArray items;
    // Reading comes before Reset, so a file that cannot be read does not cost the user the present
    // Contents.
    if (!ReadMediaRecords(fileName, aliases, items)) return FALSE;
    nCount = static_cast<int>(items.GetSize());
    if (topicName.IsEmpty()) {
        tree.Reset();
        for (const CMediaItem& item : items) tree.AddMediaItemByNames(item, FALSE);
    } else {
        PlaceItemsUnderTopic(tree, items, topicName);
    }
    return TRUE;
}
