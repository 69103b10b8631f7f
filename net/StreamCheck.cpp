/*
 * Decides whether an address delivers audio by requesting it and judging the first bytes. Check is
 * the core: it calls Fetch once per hop, follows redirects itself, and calls itself for the first
 * entry of a playlist. Fetch fills an Answer through libcurl's callbacks, where the headers settle
 * how much body is wanted before the body arrives. CheckStream does this for one address on the
 * calling thread, while CStreamChecker spreads a list over worker threads that share an index
 * counter and a cancel flag. Settings are read once into CheckLimits before the checks begin.
 */
#include "net/StreamCheck.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <string>

#include "net/Curlinet.h"
#include "net/NetSettings.h"
#include "platform/core/DebugLog.h"
#include "platform/core/File.h"

namespace {
// Enough of an audio stream to tell it from a page; a playlist's first entry is near its top.
constexpr size_t kAudioHeadBytes = 4096;
constexpr size_t kPlaylistHeadBytes = 16384;
// A playlist that names a playlist is followed this deep.
constexpr int kMaxPlaylistDepth = 3;

std::string Lower(std::string s) {
    // The parameter is unsigned char because tolower is undefined for negative values, which bytes
    // above 127 would be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool IsHttpUrl(const std::string& url) {
    std::string l = Lower(url.substr(0, 8));
    return l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0;
}

// What every check reads once: the settings are not read from the workers.
struct CheckLimits {
    long connectTimeout = 15, lowSpeedTime = 30, maxRedirects = 10;
    std::string caFile, caFolder, userAgent;

    static CheckLimits FromSettings() {
        CheckLimits l;
        l.connectTimeout = static_cast<long>(GetNetNumber(kSettingConnectTimeout, 15, 3600));
        l.lowSpeedTime = static_cast<long>(GetNetNumber(kSettingLowSpeedTime, 30, 3600));
        l.maxRedirects = static_cast<long>(GetNetNumber(kSettingMaxRedirects, 10, 1000));
        CString caFileW, caFolderW;
        CCurlinet::GetCertificatePaths(caFileW, caFolderW);
        l.caFile = NativePath(caFileW);
        l.caFolder = NativePath(caFolderW);
        l.userAgent = NetUserAgent();
        return l;
    }
};

// One answer, read up to its first bytes.
struct Answer {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string contentType;  // lower case, without parameters
    bool icy = false;
    std::string location;  // absolute, for a redirect
    std::string body;
    // Starts at 4096 and is only ever raised, to 16384, either by Fetch from the name or by
    // OnHeader from the type.
    size_t wanted = kAudioHeadBytes;
    bool enough = false;
    const std::atomic<bool>* cancel = nullptr;

    // Gets one complete header line per call, the status line included. It must return the full
    // size, or libcurl ends the transfer.
    static size_t OnHeader(char* data, size_t size, size_t count, void* userp) {
        auto* a = static_cast<Answer*>(userp);
        std::string line(data, size * count);
        std::string l = Lower(line);
        // "ICY 200 OK" as status line matches the first form, a header such as "icy-name:" the
        // second.
        if (l.rfind("icy ", 0) == 0 || l.rfind("icy-", 0) == 0) a->icy = true;
        if (l.rfind("content-type:", 0) == 0) {
            // 13 is the length of "content-type:". "Audio/MPEG; charset=x" becomes "audio/mpeg";
            // without a semicolon, find returns npos and the whole value is kept.
            std::string v = Trim(l.substr(13));
            a->contentType = Trim(v.substr(0, v.find(';')));
            if (IsPlaylistType(a->contentType)) a->wanted = kPlaylistHeadBytes;
        }
        return size * count;
    }
    static size_t OnBody(char* data, size_t size, size_t count, void* userp) {
        auto* a = static_cast<Answer*>(userp);
        size_t n = size * count;
        // Takes only what is still wanted: with 4000 of 4096 bytes held, a chunk of 1448 adds 96.
        // The inner min keeps the unsigned subtraction from wrapping.
        size_t take = std::min(n, a->wanted - std::min(a->wanted, a->body.size()));
        a->body.append(data, take);
        if (a->body.size() >= a->wanted) {
            a->enough = true;
            return 0;  // ends the transfer: the rest of a stream is not needed
        }
        return n;
    }
    static int OnProgress(void* userp, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* a = static_cast<Answer*>(userp);
        // 1 aborts the transfer with CURLE_ABORTED_BY_CALLBACK, which CauseOf reports as canceled
        // and not as dead.
        return a->cancel && a->cancel->load() ? 1 : 0;
    }
    static bool IsPlaylistType(const std::string& t) {
        return t == "audio/x-mpegurl" || t == "audio/mpegurl" || t == "application/x-mpegurl" ||
               t == "application/vnd.apple.mpegurl" || t == "audio/x-scpls" || t == "audio/scpls" ||
               t == "application/pls+xml";
    }
};

// One request without following redirects.
Answer Fetch(const std::string& url, const CheckLimits& limits, const std::atomic<bool>* cancel, bool playlistByName) {
    Answer a;
    a.cancel = cancel;
    if (playlistByName) a.wanted = kPlaylistHeadBytes;
    CURL* curl = curl_easy_init();
    if (!curl) {
        a.code = CURLE_FAILED_INIT;
        return a;
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Needed with several threads: libcurl may otherwise use signals for its time-outs, and those
    // concern the whole process.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Check follows redirects itself, since it has to tell permanent from temporary ones, which
    // libcurl's own following would hide.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectTimeout);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedTime);
    // a trickle above the low speed never ends by itself
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.connectTimeout + limits.lowSpeedTime);
    curl_easy_setopt(curl, CURLOPT_CAINFO, limits.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_CAPATH, limits.caFolder.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, limits.userAgent.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // Shoutcast servers answer "ICY 200 OK"; libcurl takes it for HTTP only when told. A list of
    // our own (libcurl neither changes nor frees it).
    static char icyStatus[] = "ICY 200 OK";
    // Static, so one list serves all workers; they only read it, and the language initializes it
    // once even when several threads arrive together.
    static curl_slist icyAlias{icyStatus, nullptr};
    curl_easy_setopt(curl, CURLOPT_HTTP200ALIASES, &icyAlias);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Answer::OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &a);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Answer::OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &a);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Answer::OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &a);
    a.code = curl_easy_perform(curl);
    // OnBody stopping on purpose looks like a write error to libcurl. The enough flag tells the
    // two apart, so a read that got its bytes counts as success.
    if (a.code == CURLE_WRITE_ERROR && a.enough) a.code = CURLE_OK;
    // FAILONERROR is not set here, so a 404 arrives with CURLE_OK and Check has to look at the
    // status.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &a.status);
    char* location = nullptr;
    // libcurl has already made the redirect target absolute. The string belongs to the handle, so
    // it is copied before the cleanup.
    if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) a.location = location;
    curl_easy_cleanup(curl);
    DebugLog("stream check %s: %s, HTTP %ld, %s", url.c_str(), curl_easy_strerror(a.code), a.status,
             a.contentType.c_str());
    return a;
}

bool HasPlaylistName(const std::string& url) {
    // Query and fragment are cut first, so "/list.m3u?id=1" still ends in ".m3u".
    std::string path = Lower(url.substr(0, url.find_first_of("?#")));
    auto ends = [&](const char* ext) {
        size_t n = std::strlen(ext);
        return path.size() >= n && path.compare(path.size() - n, n, ext) == 0;
    };
    return ends(".m3u") || ends(".m3u8") || ends(".pls");
}

// The audio formats a stream starts with, for answers that do not name their type.
bool LooksLikeAudio(const std::string& b) {
    // Through unsigned char, because a signed char of 0xFF would be -1 and never equal 0xFF below.
    auto u = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
    if (b.size() < 4) return false;
    if (b.compare(0, 3, "ID3") == 0 || b.compare(0, 4, "OggS") == 0 || b.compare(0, 4, "fLaC") == 0 ||
        b.compare(0, 4, "RIFF") == 0 || b.compare(0, 4, ".snd") == 0)
        return true;
    // MPEG audio or ADTS frame sync somewhere in the first bytes (a stream starts mid-frame)
    for (size_t i = 0; i + 1 < b.size(); ++i)
        if (u(i) == 0xFF && (u(i + 1) & 0xE0) == 0xE0 && (u(i + 1) & 0x06) != 0x00) return true;
    // ADTS has the two layer bits at 0, which the loop above rules out. The mask 0xF6 leaves out
    // the version and protection bits, so FF F1 and FF F9 both match, while FF FB was already
    // taken above as MPEG audio.
    for (size_t i = 0; i + 1 < b.size(); ++i)
        if (u(i) == 0xFF && (u(i + 1) & 0xF6) == 0xF0) return true;
    return false;
}

// The declared type decides first and the bytes only when it says nothing clear, such as a missing
// type or application/octet-stream. An empty body is never audio, whatever its type.
bool IsAudioAnswer(const Answer& a) {
    if (a.body.empty()) return false;
    const std::string& t = a.contentType;
    if (t.rfind("audio/", 0) == 0 || t.rfind("video/", 0) == 0 || t == "application/ogg") return true;
    if (t.rfind("text/", 0) == 0 || t.find("html") != std::string::npos || t.find("json") != std::string::npos ||
        t.find("xml") != std::string::npos || t.rfind("image/", 0) == 0)
        return false;
    return LooksLikeAudio(a.body);
}

// A relative entry against the playlist's address.
std::string Resolve(const std::string& base, const std::string& ref) {
    if (IsHttpUrl(ref)) return ref;
    size_t scheme = base.find("://");
    if (scheme == std::string::npos) return ref;
    size_t hostEnd = base.find('/', scheme + 3);
    std::string origin = base.substr(0, hostEnd);
    if (!ref.empty() && ref[0] == '/') return origin + ref;
    // The query is cut before the last slash is sought, since it may contain slashes itself.
    // Without a query the length comes out larger than the rest, and substr stops at the end.
    std::string path =
        hostEnd == std::string::npos ? "/" : base.substr(hostEnd, base.find_first_of("?#", hostEnd) - hostEnd);
    return origin + path.substr(0, path.rfind('/') + 1) + ref;
}

// The first entry of an M3U or PLS text; empty when it names none.
std::string FirstEntry(const std::string& text) {
    bool pls = Lower(text).find("[playlist]") != std::string::npos;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        std::string line = Trim(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        // A CR LF pair yields an extra empty line, which the check below skips, so all three line
        // endings work.
        pos = end == std::string::npos ? text.size() : end + 1;
        if (line.empty()) continue;
        if (pls) {
            std::string l = Lower(line);
            size_t eq = line.find('=');
            // The first file line in the text wins, not the lowest number: "File2=" standing
            // before "File1=" is the one taken.
            if (l.rfind("file", 0) == 0 && eq != std::string::npos) return Trim(line.substr(eq + 1));
        } else if (line[0] != '#') {
            return line;
        }
    }
    return {};
}

StreamCheckResult Dead(const char16_t* cause) {
    StreamCheckResult r;
    r.state = StreamState::dead;
    r.strCause = cause;
    return r;
}

// Maps a transfer that brought no usable answer. A cancel says nothing about the stream, so its
// result keeps the initial state instead of dead.
StreamCheckResult CauseOf(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_CONNECT: return Dead(u"refused");
        case CURLE_OPERATION_TIMEDOUT: return Dead(u"timed out");
        case CURLE_COULDNT_RESOLVE_HOST: return Dead(u"unknown host");
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT: return Dead(u"not a stream address");
        case CURLE_ABORTED_BY_CALLBACK: {
            StreamCheckResult r;
            r.strCause = u"canceled";
            return r;
        }
        default: return Dead(u"failed");
    }
}

StreamCheckResult Check(const std::string& start, const CheckLimits& limits, const std::atomic<bool>* cancel,
                        int depth) {
    if (!IsHttpUrl(start)) {
        StreamCheckResult r;
        r.strCause = u"not checked";  // other schemes (rtsp, mms) are for the player to try
        return r;
    }
    std::string url = start;
    // The address after the leading run of permanent redirects: where the item has moved to.
    std::string movedTo;
    bool permanentSoFar = true;
    // hops counts the redirects already followed. With a maximum of 10 the tenth is still followed
    // and the eleventh ends the check; each playlist level counts anew.
    for (long hops = 0;; ++hops) {
        if (cancel && cancel->load()) return CauseOf(CURLE_ABORTED_BY_CALLBACK);
        Answer a = Fetch(url, limits, cancel, HasPlaylistName(url));
        if (a.code != CURLE_OK) return CauseOf(a.code);
        if (a.status >= 300 && a.status < 400 && !a.location.empty()) {
            if (hops >= limits.maxRedirects) return Dead(u"too many redirects");
            if (!IsHttpUrl(a.location)) return Dead(u"not a stream address");
            bool permanent = a.status == 301 || a.status == 308;
            // One temporary redirect ends the run for good: after 301 to B, 302 to C and 301 to D,
            // movedTo stays B, because only B is a lasting replacement for the item's address.
            if (!permanent) permanentSoFar = false;
            if (permanent && permanentSoFar) movedTo = a.location;
            url = a.location;
            continue;
        }
        // Redirects with a target were handled above, so a 3xx here names none. Status 0 means
        // that libcurl saw no status, and the body is judged instead.
        if (a.status >= 400 || (a.status >= 300 && a.status < 400) || (a.status != 0 && a.status < 200)) {
            StreamCheckResult r = Dead(u"");
            r.strCause.Format(u"HTTP %ld", a.status);
            return r;
        }
        StreamCheckResult r;
        // A playlist name alone is not enough: if the answer is audio, or is typed as audio, it is
        // the stream itself. The declared playlist types are checked first because several of them
        // begin with "audio/".
        if (Answer::IsPlaylistType(a.contentType) ||
            (HasPlaylistName(url) && !IsAudioAnswer(a) && a.contentType.rfind("audio/", 0) != 0)) {
            std::string entry = FirstEntry(a.body);
            // Playlists at depths 0 to 2 are followed and one at depth 3 is refused, which also
            // ends playlists that name each other in a circle.
            if (entry.empty() || depth >= kMaxPlaylistDepth) return Dead(u"not audio");
            r = Check(Resolve(url, entry), limits, cancel, depth + 1);
            // the entry's own move is the playlist's business, not the item's
            if (r.state == StreamState::moved) {
                r.state = StreamState::alive;
                r.strTarget.Empty();
            }
        } else if (IsAudioAnswer(a) || (a.icy && !a.body.empty())) {
            r.state = StreamState::alive;
        } else {
            return Dead(u"not audio");
        }
        // Only a living stream is reported as moved; a permanent redirect to a dead address stays
        // dead, so no caller is given a useless target.
        if (r.state == StreamState::alive && !movedTo.empty()) {
            r.state = StreamState::moved;
            r.strTarget = CString::FromUtf8(movedTo);
        }
        return r;
    }
}

StreamCheckResult CheckWith(const CString& strUrl, const CheckLimits& limits, const std::atomic<bool>* pCancel) {
    return Check(Trim(strUrl.ToUtf8()), limits, pCancel, 0);
}
}  // namespace

const char* StreamStateWord(StreamState state) {
    switch (state) {
        case StreamState::alive: return "alive";
        case StreamState::dead: return "dead";
        case StreamState::moved: return "moved";
        default: return "unknown";
    }
}

// The reverse of StreamStateWord. The comparison is exact, and an empty or differently spelled
// word gives unknown.
StreamState StreamStateFromWord(const std::string& word) {
    if (word == "alive") return StreamState::alive;
    if (word == "dead") return StreamState::dead;
    if (word == "moved") return StreamState::moved;
    return StreamState::unknown;
}

StreamCheckResult CheckStream(const CString& strUrl, const std::atomic<bool>* pCancel) {
    curl_global_init(CURL_GLOBAL_ALL);
    StreamCheckResult r = CheckWith(strUrl, CheckLimits::FromSettings(), pCancel);
    curl_global_cleanup();
    return r;
}

// The workers use this object's members, so they must have ended before it goes; destroying a
// std::thread that is still joinable would also end the program. Cancel comes first to shorten the
// wait.
CStreamChecker::~CStreamChecker() {
    Cancel();
    Join();
}

bool CStreamChecker::Start(std::vector<CString> urls, ResultFn onResult, DoneFn onDone) {
    if (m_running > 0) return false;
    // Collects the threads of the previous run, one of which may still be inside m_onDone, before
    // the callbacks are replaced. As that callback runs on a worker, it must not call Start or
    // Join, or the thread would wait for itself.
    Join();
    m_urls = std::move(urls);
    m_onResult = std::move(onResult);
    m_onDone = std::move(onDone);
    m_cancel = false;
    m_next = 0;
    const CheckLimits limits = CheckLimits::FromSettings();
    // once for all workers: libcurl's global set-up is not for racing threads
    curl_global_init(CURL_GLOBAL_ALL);
    // At least one worker starts even for an empty list, so that onDone is called then too.
    int workers = std::max(1, std::min<int>(kMaxParallel, static_cast<int>(m_urls.size())));
    // Set to the full number before the first thread exists; counting up in the loop would let a
    // fast worker reach 0 and report the end too early.
    m_running = workers;
    for (int w = 0; w < workers; ++w) {
        m_threads.emplace_back([this, limits] {
            for (;;) {
                int i = m_next++;
                if (m_cancel || i >= static_cast<int>(m_urls.size())) break;
                StreamCheckResult r = CheckWith(m_urls[i], limits, &m_cancel);
                // After a cancel an unknown result is most likely just the aborted request, so it
                // is dropped; a verdict already reached is still delivered.
                if (m_cancel && r.state == StreamState::unknown) break;
                // Called on the worker threads, possibly several at once and in the order of
                // completion, so the receiver must go by the index i.
                if (m_onResult) m_onResult(i, r);
            }
            // Whichever worker brings the count to 0 reports the end, once, after the other
            // workers have delivered their results.
            if (--m_running == 0 && m_onDone) m_onDone(m_cancel.load());
        });
    }
    return true;
}

void CStreamChecker::Join() {
    for (std::thread& t : m_threads)
        if (t.joinable()) t.join();
    m_threads.clear();
}

std::vector<StreamCheckResult> CStreamChecker::CheckAll(const std::vector<CString>& urls,
                                                        const std::atomic<bool>* pCancel) {
    // Sized before the workers start, so each writes only its own element and the vector never
    // reallocates under them. Addresses skipped by a cancel keep a default result.
    std::vector<StreamCheckResult> results(urls.size());
    CStreamChecker checker;
    checker.Start(urls, [&results](int i, const StreamCheckResult& r) { results[i] = r; });
    if (pCancel) {
        // The workers watch the checker's own flag, not the caller's, so the caller's is polled
        // every 20 milliseconds and passed on.
        while (checker.IsRunning()) {
            if (pCancel->load()) checker.Cancel();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Waits for the threads themselves, so all writes to results are finished and visible before
    // it is returned.
    checker.Join();
    return results;
}
