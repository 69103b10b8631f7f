#pragma once
// The Media Record Format: media items with their topics as line pairs of a group code and
// a value ("0" type, "6" topic names, "7" favourite, "10" name, "11" URL), written and read
// through CStdioFileEx (narrow or UTF-16 text, CR LF line ends).

#include "files/StdioFileEx.h"
#include "model/ContentsTree.h"
#include "model/TopicStrAliasAr.h"

/// True for a file item (video or audio file) whose location is a path on a drive: a
/// drive-letter path (":\") or an absolute local path. Such items are left out of exports
/// when disc files are excluded, and out of every M3U playlist.
BOOL IsDiscFileItem(const CMediaItem& item);

/// The five header lines of an exported file: an empty line, "// Korvo Media List", an empty
/// line, "// Media Record Format 0.1", "// See MediaRecordFormat.txt for definitions.".
/// A write error shows the standard file-error message and gives FALSE.
BOOL WriteMediaRecordHeader(CStdioFileEx& file);

/// Writes one record ("0" type, "6" topic names when any, "7" "yes" for a favourite, "10"
/// name, "11" URL) and the empty line after it. Throws the file exceptions. A line break
/// inside a value is written as a blank, so the record reads back as one.
void WriteMediaRecord(CStdioFileEx& file, const CMediaItem& item, const CTopicStrAliasAr& aliases, BOOL bWriteAliases);

/// Writes the records of the topic's own items, then those of each child topic, depth
/// first; disc file items are skipped when bExcludeDisc is set. Each record adds one to
/// nCount. Returns TRUE; a write error shows the standard file-error message and gives FALSE.
BOOL WriteTopicRecords(const CTopic& topic, CStdioFileEx& file, const CTopicStrAliasAr& aliases, BOOL bExcludeDisc,
                       BOOL bWriteAliases, int& nCount);

/// The whole Contents: FALSE with nothing written when there is no root topic; else the
/// header and every root topic's records. nCount is set to the records written. A write
/// error shows the standard file-error message and gives FALSE.
BOOL WriteMediaRecords(const CContentsTree& tree, CStdioFileEx& file, const CTopicStrAliasAr& aliases,
                       BOOL bExcludeDisc, BOOL bWriteAliases, int& nCount);

/// One item as the clipboard copies it: "0", type code, "6", topic names, "7", "yes" or "no",
/// "10", name, "11", URL, each line ended by CR LF; no header, no trailing empty line.
CString MediaRecordClipboardText(const CMediaItem& item);

/// Reads the valid records of a Media Record Format file (narrow or UTF-16). FALSE when the
/// file cannot be opened or cannot be read to the end (the standard file-error message is
/// shown for a read error) or holds no valid record; items is then empty.
BOOL ReadMediaRecords(const CString& fileName, const CTopicStrAliasAr& aliases, CMediaArray& items);

/// Reads the file and places its items into the Contents: an empty topic name replaces the
/// whole Contents (the tree is reset, items without topic names go to their category topic);
/// a non-empty one places every item under that root topic (created when missing), in front
/// of the item's own topic names unless the first one already is that topic. nCount gets the
/// number of valid records read. FALSE, with the tree unchanged, when no valid record was
/// read. The caller refreshes the document.
BOOL ReadMediaRecordFile(CContentsTree& tree, const CString& fileName, const CString& topicName,
                         const CTopicStrAliasAr& aliases, int& nCount);

/// Places read items under the root topic of that name (see ReadMediaRecordFile); returns the
/// number of items added.
int PlaceItemsUnderTopic(CContentsTree& tree, const CMediaArray& items, const CString& topicName);
