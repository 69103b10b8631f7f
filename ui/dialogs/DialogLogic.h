#pragma once
// The rules of the library dialogs without any window: the linked check boxes of the Export
// and Import dialogs, the checks of every OK button and their messages, the type names of the
// type lists, the About text and the search dialog's label texts. The dialog classes only
// move these states into their controls and back.

#include "platform/core/Array.h"
#include "platform/core/String.h"

class CRadioBrowseDb;

namespace dlglogic {

/// The five type names in list order; index = media type.
const CStringArray& TypeComboNames();
/// "Unknown Stream" 0 ... "Audio File" 4 (exact); any other text 0.
int TypeFromComboText(const CString& text);

/// One check box: ticked and enabled.
struct CheckState {
    bool bChecked = false;
    bool bEnabled = true;
    bool operator==(const CheckState&) const = default;
};

/// The six boxes of the Export dialog.
struct ExportChecks {
    CheckState dat, mrf, m3u, exclude, aliases, unicode;
    bool operator==(const ExportChecks&) const = default;
};
enum ExportBox { exportDat, exportMrf, exportM3u };
/// The user clicked a format box; its new state is in checks already.
void ExportFormatClicked(ExportChecks& checks, ExportBox box);
/// The message that keeps the Export dialog open, or empty to accept.
CString ValidateExport(const ExportChecks& checks, const CString& path);
/// The save dialog's default extension (no dot) and filter for the ticked format.
void ExportBrowseFilter(const ExportChecks& checks, CString& defaultExt, CString& filter);

/// The six boxes and the topic edit of the Import dialog.
struct ImportChecks {
    CheckState dat, mrf, pls, m3u, overwrite, place;
    CString strTopic;
    bool bTopicEnabled = true;
    bool operator==(const ImportChecks&) const = default;
};
enum ImportBox { importDat, importMrf, importPls, importM3u, importOverwrite, importPlace };
/// The user clicked a box; its new state is in checks already.
void ImportBoxClicked(ImportChecks& checks, ImportBox box);
/// "Please select an Import From check box." when no source is ticked, else empty.
CString ImportBrowseCheck(const ImportChecks& checks);
void ImportBrowseFilter(const ImportChecks& checks, CString& defaultExt, CString& filter);
CString ValidateImport(const ImportChecks& checks, const CString& path);

/// True when the path holds one of * ? " < > | (characters no file name may hold).
bool HasInvalidPathChars(const CString& path);

/// Edit MediaItem's OK checks, in order; empty to accept.
CString ValidateMediaItem(const CString& name, const CString& url, int nType);
/// New Topic's OK checks, in order; empty to accept.
CString ValidateNewTopic(const CString& name, int nType);

/// The About text for a version (empty when unknown) and the project's web address, lines
/// joined by CR LF.
CString AboutText(const CString& version, const CString& webAddress);

/// The search dialog's result label after a search.
CString SearchResultsLabel(int nFound, int nMax, int nStations);
/// The rows the result list shows.
int RowsShown(int nFound, int nMax);
/// The state list for a country text: empty when the country is not in the list, else
/// "No State" and the country's named states (the blank US entry left out).
CStringArray StatesForCountry(const CRadioBrowseDb& db, const CString& country);
/// The entry selected after deleting entry nDeleted from a list that had nCountBefore entries.
int SelectionAfterTagDelete(int nDeleted, int nCountBefore);

}  // namespace dlglogic
