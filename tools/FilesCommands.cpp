// korvo-tool tree, export and import: the document's Contents file and interchange commands
// run on files without a window, printing the program's own messages.

#include <cstdio>
#include <string>
#include <vector>

#include "app/KorvoApp.h"
#include "app/KorvoDoc.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "tools/ToolCommand.h"

namespace {
// Collects every message box while alive; the command decides afterwards whether they were
// the report of a success (stdout) or of a failure (stderr).
class CBoxCollector {
public:
    CBoxCollector() {
        m_previous = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            m_texts.push_back(r.strText.ToUtf8());
            return (r.nType & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
        });
    }
    ~CBoxCollector() { SetMessageBoxHandler(m_previous); }
    CBoxCollector(const CBoxCollector&) = delete;
    CBoxCollector& operator=(const CBoxCollector&) = delete;

    bool Empty() const { return m_texts.empty(); }
    void Add(const std::string& text) { m_texts.push_back(text); }
    /// Prints what was collected and gives the exit status.
    int Finish(bool ok) {
        SetMessageBoxHandler(m_previous);
        std::FILE* out = ok ? stdout : stderr;
        for (const std::string& text : m_texts) {
            std::fputs(text.c_str(), out);
            if (text.empty() || text.back() != '\n') std::fputc('\n', out);
        }
        m_texts.clear();
        return ok ? 0 : 1;
    }

private:
    std::vector<std::string> m_texts;
    MessageBoxHandler m_previous;
};

CString Arg(const std::string& s) { return CString::FromUtf8(s); }

// Loads a Contents file; an empty file or an empty tree is an empty Contents.
bool LoadContents(CKorvoDoc& doc, const CString& path, CBoxCollector& boxes) {
    if (doc.ReadContentsFile(path)) return true;
    return boxes.Empty();
}

void PrintTopic(const CTopic& topic) {
    std::string indexes;
    for (INT_PTR i = 0; i < topic.m_Path.GetSize(); ++i)
        indexes += (i ? "," : "") + std::to_string(topic.m_Path[i].m_nIndex);
    std::printf("topic\t%s\t%d\t%s\n", topic.m_Path.GetPathText().ToUtf8().c_str(), topic.m_nType, indexes.c_str());
    for (const CMediaItem& item : topic.m_Media)
        std::printf("item\t%s\t%d\t%s\t%s\t%s\n", item.GetTypeCode().ToUtf8().c_str(), item.m_bFavorite ? 1 : 0,
                    item.m_strName.ToUtf8().c_str(), item.m_strUrl.ToUtf8().c_str(),
                    item.GetTopicNamesText().ToUtf8().c_str());
    for (const CTopic& child : topic.m_Children) PrintTopic(child);
}

int Tree(const std::vector<std::string>& args) {
    if (args.size() != 1) return ToolFail(ToolUsage("tree"));
    CKorvoApp app;
    CKorvoDoc doc;
    doc.LoadTables(GetCurrentDirectoryString());
    CBoxCollector boxes;
    if (!LoadContents(doc, Arg(args[0]), boxes)) return boxes.Finish(false);
    boxes.Finish(true);
    for (const CTopic& topic : doc.m_Contents.m_Topics) PrintTopic(topic);
    return 0;
}

int Export(const std::vector<std::string>& args) {
    const std::string usage = ToolUsage("export");
    CKorvoDoc::ExportOptions options;
    std::vector<std::string> files;
    for (const std::string& a : args) {
        using E = CKorvoDoc::ExportOptions;
        int format = a == "--dat" ? E::dat : a == "--mrf" ? E::mrf : a == "--m3u" ? E::m3u : E::none;
        if (format != E::none) {
            if (options.nFormat != E::none) return ToolFail(usage);
            options.nFormat = format;
        } else if (a == "--unicode") {
            options.bUnicode = TRUE;
        } else if (a == "--aliases") {
            options.bWriteAliases = TRUE;
        } else if (a == "--exclude-disc") {
            options.bExcludeDisc = TRUE;
        } else if (a.rfind("--", 0) == 0) {
            return ToolFail(usage);
        } else {
            files.push_back(a);
        }
    }
    if (options.nFormat == CKorvoDoc::ExportOptions::none || files.size() != 2) return ToolFail(usage);
    // As the Export dialog does: a Contents file always writes aliases and is binary; an M3U
    // playlist never holds disc files and has no topic names.
    if (options.nFormat == CKorvoDoc::ExportOptions::dat) {
        options.bUnicode = options.bWriteAliases = options.bExcludeDisc = FALSE;
    } else if (options.nFormat == CKorvoDoc::ExportOptions::m3u) {
        options.bExcludeDisc = TRUE;
        options.bWriteAliases = FALSE;
    }
    options.strPath = Arg(files[1]);
    CKorvoApp app;
    CKorvoDoc doc;
    doc.LoadTables(GetCurrentDirectoryString());
    CBoxCollector boxes;
    if (!LoadContents(doc, Arg(files[0]), boxes)) return boxes.Finish(false);
    return boxes.Finish(doc.OnExport(options));
}

int Import(const std::vector<std::string>& args) {
    const std::string usage = ToolUsage("import");
    using I = CKorvoDoc::ImportOptions;
    CKorvoDoc::ImportOptions options;
    bool haveTopic = false;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        int source = a == "--dat"   ? I::dat
                     : a == "--mrf" ? I::mrf
                     : a == "--pls" ? I::pls
                     : a == "--m3u" ? I::m3u
                                    : I::none;
        if (source != I::none) {
            if (options.nSource != I::none) return ToolFail(usage);
            options.nSource = source;
        } else if (a == "--topic") {
            if (haveTopic || i + 1 >= args.size()) return ToolFail(usage);
            options.strTopic = Arg(args[++i]);
            haveTopic = true;
        } else if (a.rfind("--", 0) == 0) {
            return ToolFail(usage);
        } else {
            files.push_back(a);
        }
    }
    if (options.nSource == I::none || files.size() != 3) return ToolFail(usage);
    if (options.nSource == I::dat && haveTopic)
        return ToolFail("A Contents file (.dat) import replaces the whole Contents: --topic does not apply.");
    if (haveTopic && options.strTopic.IsEmpty())
        return ToolFail("Please enter the Topic to place media items under. This can be an existing or new topic.");
    // Playlists always go under a topic; the Import dialog proposes this one.
    if (!haveTopic && (options.nSource == I::pls || options.nSource == I::m3u)) {
        options.strTopic = u"Imported Media";
        haveTopic = true;
    }
    options.bPlace = haveTopic;
    options.bOverwrite = !haveTopic;
    options.strPath = Arg(files[0]);

    CKorvoApp app;
    CKorvoDoc doc;
    doc.LoadTables(GetCurrentDirectoryString());
    CBoxCollector boxes;
    // Downloads land in the scratch file of the user data folder, as in the program.
    if (options.strPath.Left(4) == u"http" && !app.GetUserDataFolder(doc.m_strDataFolder)) return boxes.Finish(false);
    const CString in = Arg(files[1]);
    if (FileExists(in) && !LoadContents(doc, in, boxes)) return boxes.Finish(false);
    BOOL ok = doc.OnImport(options);
    // A Contents file import reports only its errors: a file that holds no topic is read as
    // an empty Contents.
    if (options.nSource == I::dat) ok = boxes.Empty();
    if (!ok) {
        if (boxes.Empty()) {
            CString text;
            text.Format(u"Import from %s failed.", options.strPath);
            boxes.Add(text.ToUtf8());
        }
        return boxes.Finish(false);
    }
    if (!doc.WriteContentsFile(Arg(files[2]))) return boxes.Finish(false);
    return boxes.Finish(true);
}

// The settings file a new user starts with: the document's own defaults.
int InitUser(const std::vector<std::string>& args) {
    if (args.size() != 1) return ToolFail(ToolUsage("init-user"));
    CKorvoApp app;
    CKorvoDoc doc;
    CBoxCollector boxes;
    if (!doc.WriteUserFile(Arg(args[0]))) {
        boxes.Add("The settings file " + args[0] + " could not be written.");
        return boxes.Finish(false);
    }
    return boxes.Finish(true);
}
}  // namespace

KORVO_TOOL_COMMAND(init_user, "init-user", InitUser);
KORVO_TOOL_COMMAND(tree, "tree", Tree);
KORVO_TOOL_COMMAND(export_contents, "export", Export);
KORVO_TOOL_COMMAND(import_contents, "import", Import);
