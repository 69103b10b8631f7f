#pragma once
// PLS and M3U playlists: reading them (from a file, or from an http(s) URL through a
// downloader) into media items of one topic, and writing the Contents or one topic as M3U.

#include <functional>

#include "files/StdioFileEx.h"
#include "model/ContentsTree.h"
#include "model/ExtensionArray.h"

/// Byte limit of a playlist downloaded from a URL.
constexpr DWORD kPlaylistMaxBytes = 102400;

/// Downloads strUrl into strFile, at most nMaxBytes; FALSE with *pstrError set (when the
/// transfer failed) otherwise. The program passes CCurlinet::GetInternetData.
using PlaylistDownloader =
    std::function<BOOL(const CString& strUrl, const CString& strFile, CString* pstrError, DWORD nMaxBytes)>;

/// Reads a playlist file's entries: per entry its location and the title that names it (empty
/// when none does). PLS: TitleN names FileN, the key being the text before the first "=". M3U:
/// an "#EXTINF:" line names the next location line; only http(s) locations are taken, a
/// skipped one takes its title with it. Values are not trimmed; a UTF-8 signature before the
/// first line is dropped. FALSE when the file cannot be opened or read.
BOOL ReadPlaylistEntries(const CString& fileName, BOOL bPls, CStringArray& locations, CStringArray& titles);

/// Pairs the n-th location with the n-th title ("Unknown" when it is missing or empty),
/// classifies each location (AUDU when the table cannot), and gives each item the one topic
/// name. Empty locations make no item.
void MakePlaylistItems(const CStringArray& locations, const CStringArray& titles, const CString& topicName,
                       const CExtensionArray& extensions, CMediaArray& items);

/// Everything of ReadPls/ReadM3u up to the Contents: FALSE for an empty topic name; a source
/// beginning with "http" is downloaded first into dataFolder/results.txt (at most
/// kPlaylistMaxBytes), and a failed download sets strMessage to the text to show
/// ("CKorvoDoc ReadPls - GetInternetData failed: %s\n" or the ReadM3u form). FALSE when the
/// file cannot be opened or holds no entry. strMessage is empty when there is nothing to show.
BOOL ReadPlaylistItems(BOOL bPls, const CString& source, const CString& topicName, const CExtensionArray& extensions,
                       const CString& dataFolder, const PlaylistDownloader& download, CMediaArray& items,
                       CString& strMessage);

/// Adds the items under the root topic of that name (created when missing; the name is put
/// in front of an item's own topic names unless it already is the first); returns the number
/// of items handed to the tree.
int AddPlaylistItems(CContentsTree& tree, const CMediaArray& items, const CString& topicName);

/// ReadPls / ReadM3u without the document's refresh: reads the source and adds its items to
/// the tree; *pCount gets the items added. The caller shows strMessage when it is not empty,
/// and on TRUE refreshes (favourites regathered, tree.m_LastTopic shown) and sets the change
/// flag.
BOOL ReadPls(CContentsTree& tree, const CExtensionArray& extensions, const CString& dataFolder,
             const PlaylistDownloader& download, const CString& source, const CString& topicName, int* pCount,
             CString& strMessage);
BOOL ReadM3u(CContentsTree& tree, const CExtensionArray& extensions, const CString& dataFolder,
             const PlaylistDownloader& download, const CString& source, const CString& topicName, int* pCount,
             CString& strMessage);

/// The list's playlist import reads a URL holding "pls" anywhere (case-sensitive) as PLS,
/// every other one as M3U.
BOOL IsPlsPlaylistUrl(const CString& url);

/// The head of every M3U file: an empty line, "#EXTM3U", an empty line. A write error shows
/// the standard file-error message and gives FALSE.
BOOL WriteM3uHeader(CStdioFileEx& file);
/// The whole Contents as M3U: FALSE with nothing written when there is no root topic; else
/// the head and every root topic. *pCount is set to the items written.
BOOL WriteM3u(const CContentsTree& tree, CStdioFileEx& file, int* pCount);
/// The topic's items ("#EXTINF:-1,name", location, empty line), then its sub-topics depth
/// first; disc file items are skipped. Each item written adds one to *pCount. FALSE only
/// after a write error (the standard file-error message is shown).
BOOL WriteTopicM3u(const CTopic& topic, CStdioFileEx& file, int* pCount);
