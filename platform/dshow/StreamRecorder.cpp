#include "platform/dshow/StreamRecorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr std::size_t kNpos = static_cast<std::size_t>(-1);
// A stream that shows no frame in this much is not what its type said; give up looking.
constexpr std::size_t kMaxSearch = 1u << 20;

std::size_t Mp3FrameLength(const std::uint8_t* p, std::size_t size) {
    if (size < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return 0;
    const int version = (p[1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = (p[1] >> 1) & 3;    // 3: I, 2: II, 1: III
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    // Rejects reserved values, and also bitrate index 0, which names no bitrate from which a
    // length could be worked out.
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3 || (p[3] & 3) == 2)
        return 0;
    static const int kBitrates[5][14] = {
        {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG-1 layer I
        {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG-1 layer II
        {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG-1 layer III
        {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG-2 layer I
        {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG-2 layers II, III
    };
    static const int kRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int table = mpeg1 ? 3 - layer : (layer == 3 ? 3 : 4);
    const long bitrate = kBitrates[table][bitrateIndex - 1] * 1000L;
    const long rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    if (layer == 3) return static_cast<std::size_t>((12 * bitrate / rate + padding) * 4);
    if (layer == 1 && !mpeg1) return static_cast<std::size_t>(72 * bitrate / rate + padding);
    return static_cast<std::size_t>(144 * bitrate / rate + padding);
}

std::size_t AdtsFrameLength(const std::uint8_t* p, std::size_t size) {
    // The mask checks the sync bits and the zero layer but lets the MPEG version and protection
    // bits vary. The 13-bit length spans three bytes: 80 2E 7F gives 0 + 368 + 3 = 371. It
    // includes the header, so anything below 7 is invalid.
    if (size < 7 || p[0] != 0xFF || (p[1] & 0xF6) != 0xF0 || ((p[2] >> 2) & 0xF) >= 13) return 0;
    const std::size_t length = (static_cast<std::size_t>(p[3] & 3) << 11) | (static_cast<std::size_t>(p[4]) << 3) |
                               (static_cast<std::size_t>(p[5]) >> 5);
    return length >= 7 ? length : 0;
}

/// Two headers of one stream: same version, layer and sampling rate (the protection bit may differ).
bool SameStream(const std::uint8_t* a, const std::uint8_t* b) {
    return (a[1] & 0xFE) == (b[1] & 0xFE) && (a[2] & 0x0C) == (b[2] & 0x0C);
}

}  // namespace

CStreamRecorder::~CStreamRecorder() { Stop(); }

std::size_t CStreamRecorder::FrameLength(Format format, const std::uint8_t* p, std::size_t size) {
    switch (format) {
        case Format::Mp3: return Mp3FrameLength(p, size);
        case Format::Aac: return AdtsFrameLength(p, size);
        default: return 0;
    }
}

std::size_t CStreamRecorder::FindFrameStart(Format format, const std::uint8_t* data, std::size_t size,
                                            std::size_t* pKeepFrom) {
    const std::size_t header = format == Format::Aac ? 7 : 4;
    for (std::size_t i = 0; i + header <= size; ++i) {
        const std::size_t length = FrameLength(format, data + i, size - i);
        if (length == 0) continue;
        // The next header is not here yet. An MP3 frame of 417 bytes at offset 10 needs 10 + 417 +
        // 4 = 431 bytes to be confirmed. The search stops here rather than trying later offsets,
        // which could skip the true first frame.
        if (i + length + header > size) {
            if (pKeepFrom) *pKeepFrom = i;
            return kNpos;
        }
        const std::uint8_t* next = data + i + length;
        if (FrameLength(format, next, size - i - length) > 0 && SameStream(data + i, next)) return i;
    }
    // A header may straddle the end, so its possible first bytes are kept: of 100 MP3 bytes the
    // search resumes at 97.
    if (pKeepFrom) *pKeepFrom = size >= header ? size - header + 1 : 0;
    return kNpos;
}

// Only the metadata counters restart; a running recording keeps its file and its alignment.
void CStreamRecorder::Reset(std::size_t icyInterval) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_icyInterval = icyInterval;
    m_audioLeft = icyInterval;
    m_metaLeft = 0;
}

void CStreamRecorder::Feed(const std::uint8_t* data, std::size_t size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    while (size > 0) {
        if (m_icyInterval == 0) {
            TakeAudio(data, size);
            return;
        }
        std::size_t n = 0;
        if (m_metaLeft > 0) {
            n = std::min(m_metaLeft, size);
            m_metaLeft -= n;
        } else if (m_audioLeft == 0) {
            // The length byte counts units of 16: 3 means 48 bytes to skip, 0 means audio follows
            // at once. The counters outlive the call, so a block may be split anywhere between
            // calls, and they run without a recording too, so Start can come mid-stream.
            m_metaLeft = static_cast<std::size_t>(data[0]) * 16;
            m_audioLeft = m_icyInterval;
            n = 1;
        } else {
            n = std::min(m_audioLeft, size);
            TakeAudio(data, n);
            m_audioLeft -= n;
        }
        data += n;
        size -= n;
    }
}

void CStreamRecorder::TakeAudio(const std::uint8_t* data, std::size_t size) {
    if (!m_recording) return;
    if (m_aligned) {
        Queue(data, size);
        return;
    }
    m_pending.insert(m_pending.end(), data, data + size);
    std::size_t keep = 0;
    const std::size_t start = FindFrameStart(m_format, m_pending.data(), m_pending.size(), &keep);
    if (start == kNpos) {
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(keep));
        if (m_pending.size() > kMaxSearch) m_pending.clear();
        return;
    }
    m_aligned = true;
    std::vector<std::uint8_t> rest(m_pending.begin() + static_cast<std::ptrdiff_t>(start), m_pending.end());
    m_pending.clear();
    Queue(rest.data(), rest.size());
}

void CStreamRecorder::Queue(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    // Fails instead of waiting, because waiting would stall the streaming thread.
    if (m_queued + size > kMaxQueued) {
        Fail(ENOBUFS);
        return;
    }
    m_queue.emplace_back(data, data + size);
    m_queued += size;
    m_changed.notify_all();
}

void CStreamRecorder::Fail(int err) {
    // The first error is kept, as later ones may only follow from it.
    if (m_error == 0) m_error = err;
    m_recording = false;
    m_queue.clear();
    m_queued = 0;
    m_changed.notify_all();
}

namespace {
// The folder part of a path, for the unnamed file made in it.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}
}  // namespace

int CStreamRecorder::Start(const std::string& path, Format format, bool bCreateNew) {
    if (format == Format::None) return EINVAL;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_writer.joinable()) return EBUSY;
    }
    // A new file gets its name only with its first bytes, so that a recording ended by a kill
    // before any audio came leaves no empty file: it is written unnamed first (or, where the
    // file system has no unnamed files, made when the first bytes are written). What would
    // refuse the name is found now.
    int fd = -1;
    bool bUnnamed = false;
    if (bCreateNew) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) return EEXIST;
        const std::string folder = FolderOf(path);
        if (::access(folder.c_str(), W_OK | X_OK) != 0) return errno;
        fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
        bUnnamed = fd >= 0;
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    } else {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_TRUNC, 0644);
        if (fd < 0) return errno;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fd = fd;
    m_bUnnamed = bUnnamed;
    m_bNamed = !bCreateNew;
    m_bMadeHere = bCreateNew;
    m_path = path;
    m_format = format;
    m_recording = true;
    m_stopping = false;
    m_aligned = false;
    m_pending.clear();
    m_error = 0;
    m_written = 0;
    m_writer = std::thread([this] { WriterLoop(); });
    return 0;
}

int CStreamRecorder::GiveName(int fd) {
    if (m_bNamed) return 0;
    if (fd < 0) return EBADF;
    if (m_bUnnamed) {
        // The unnamed file is linked through its /proc entry (a link by descriptor needs a
        // privilege a user lacks).
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_path.c_str(), AT_SYMLINK_FOLLOW) != 0) return errno;
    }
    m_bNamed = true;
    return 0;
}

void CStreamRecorder::WriterLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_queue.empty() || m_stopping || m_error != 0; });
        if (m_error != 0) break;
        if (m_queue.empty()) return;  // stopping, all written
        std::vector<std::uint8_t> chunk = std::move(m_queue.front());
        m_queue.pop_front();
        m_queued -= chunk.size();
        if (m_fd < 0) {
            // no unnamed files here: the file is made now, with the bytes that go into it
            m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (m_fd < 0) {
                Fail(errno);
                break;
            }
            m_bNamed = true;
        }
        const int fd = m_fd;
        lock.unlock();
        std::size_t done = 0;
        int err = 0;
        while (done < chunk.size()) {
            const ssize_t n = ::write(fd, chunk.data() + done, chunk.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                err = n < 0 ? errno : EIO;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        lock.lock();
        if (done > 0) {
            const int named = GiveName(fd);
            if (err == 0) err = named;
        }
        m_written += done;
        if (err != 0) Fail(err);
    }
    // Failed: say so once, outside the lock; Stop reports the same error.
    std::function<void(int)> onFailure = m_onFailure;
    const int err = m_error;
    lock.unlock();
    if (onFailure) onFailure(err);
}

int CStreamRecorder::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_writer.joinable()) return 0;
        m_stopping = true;
        m_recording = false;
        m_changed.notify_all();
    }
    m_writer.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    int err = m_error;
    if (m_fd >= 0 && ::close(m_fd) != 0 && err == 0) err = errno;
    m_fd = -1;
    // A file made here that got no byte goes (an unnamed one goes by itself).
    if (m_written == 0 && m_bNamed && m_bMadeHere) ::unlink(m_path.c_str());
    m_queue.clear();
    m_queued = 0;
    m_pending.clear();
    m_stopping = false;
    m_error = 0;
    return err;
}

bool CStreamRecorder::IsRecording() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recording;
}

std::uint64_t CStreamRecorder::BytesWritten() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_written;
}

// Set it before Start: a failure uses the callback in place when the writer copies it.
void CStreamRecorder::SetFailureCallback(std::function<void(int)> fn) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onFailure = std::move(fn);
}
