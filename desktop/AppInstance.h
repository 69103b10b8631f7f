#pragma once
// One program per user: the first start owns the application's name on the session bus
// (kDesktopAppId, with the org.freedesktop.Application interface GApplication uses); a later
// start hands what it was given to that one and ends, so two windows never share a library.

#include <functional>
#include <string>

class CAppInstance {
public:
    enum Result {
        First,       // this is the program; later starts come to the handler
        HandedOver,  // another program has it: this one ends
        NoBus,       // no session bus: start as the only one there can be known
        Failed,      // the running program did not take it; error says why
    };
    /// What a later start asks: a URI to play (empty for a plain start) and the launcher's
    /// startup id (empty when none), for showing the window where the user expects it.
    using Handler = std::function<void(const std::string& uri, const std::string& startupId)>;

    static CAppInstance& Instance();

    /// The URI for what a command line names: a path (a relative one against `cwd`) becomes a
    /// file:// URI, a URI stays as it is.
    static std::string ArgumentUri(const std::string& arg, const std::string& cwd);
    /// What plays for a URI: the local path of a file:// URI, any other URI as it is; empty
    /// for a file:// URI that names no local file.
    static std::string UriTarget(const std::string& uri);

    /// Takes the name, or hands `uri` (a file:// or network URI, or empty) to its owner with
    /// this start's DESKTOP_STARTUP_ID. Called once, before the toolkit starts.
    Result Claim(const std::string& uri, std::string* error);
    /// After First: requests go to `handler` on the thread of the default main context (the
    /// user-interface thread); those that came before are delivered now, in order.
    void SetHandler(Handler handler);
    /// The program is ending: the name goes, so a start from now on is a first one (and is
    /// not told its file was taken by a program that will not play it).
    void Release();

private:
    CAppInstance() = default;
    struct Glue;
    Glue* m_glue = nullptr;
};
