#pragma once
// Saves a network stream's bytes as received into a file: ICY metadata blocks taken out, the
// first byte written the start of a frame, the writing done on a thread of its own so that
// neither the streaming thread nor the user-interface thread waits for the disk.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CStreamRecorder {
public:
    /// What the bytes are, after any ICY metadata is taken out; decides where a file may start.
    enum class Format { None, Mp3, Aac };

    CStreamRecorder() = default;
    ~CStreamRecorder();
    CStreamRecorder(const CStreamRecorder&) = delete;
    CStreamRecorder& operator=(const CStreamRecorder&) = delete;

    /// A new stream starts (first bytes, or again after a flush): metadata every interval
    /// bytes of audio (0: none).
    void Reset(std::size_t icyInterval);
    /// The stream's next bytes (streaming thread); saved only while recording.
    void Feed(const std::uint8_t* data, std::size_t size);

    /// Starts saving into path; 0, or the errno. bCreateNew refuses an existing file, and the
    /// new file gets its name only with its first bytes: a recording that never wrote a byte
    /// leaves no file, not even when the process is killed. Otherwise path is truncated now.
    int Start(const std::string& path, Format format, bool bCreateNew);
    /// Writes what is queued and closes the file; the first failure's errno, 0 when none. A
    /// new file that never got a byte is gone.
    int Stop();
    bool IsRecording() const;
    /// Bytes in the file so far.
    std::uint64_t BytesWritten() const;
    /// Called once, on the writer thread, when writing fails (the errno); recording then
    /// takes no more bytes until Stop.
    void SetFailureCallback(std::function<void(int)> fn);

    /// Where the first complete frame starts in data (two frames in a row agree), or npos; a
    /// header whose next frame lies beyond the data is not decided yet and also gives npos,
    /// with *pKeepFrom set to where the search must go on once more data has come.
    static std::size_t FindFrameStart(Format format, const std::uint8_t* data, std::size_t size,
                                      std::size_t* pKeepFrom);
    /// Bytes of the MP3 or ADTS frame whose header starts at p (at least 4 or 7 bytes), 0
    /// when it is not a valid header.
    static std::size_t FrameLength(Format format, const std::uint8_t* p, std::size_t size);

    /// The most the writer may lag behind before the recording fails instead.
    static constexpr std::size_t kMaxQueued = 8u << 20;

private:
    void TakeAudio(const std::uint8_t* data, std::size_t size);  // m_mutex held
    void Queue(const std::uint8_t* data, std::size_t size);      // m_mutex held
    void WriterLoop();
    void Fail(int err);  // m_mutex held
    // Links the unnamed file fd under m_path once it holds bytes; 0 or the errno. m_mutex held.
    int GiveName(int fd);

    mutable std::mutex m_mutex;  // guards everything below but the thread and the callback
    std::condition_variable m_changed;
    // ICY state: audio bytes left before the next length byte, metadata bytes left to skip.
    std::size_t m_icyInterval = 0;
    std::size_t m_audioLeft = 0;
    std::size_t m_metaLeft = 0;
    // Recording state.
    bool m_recording = false;
    bool m_stopping = false;
    bool m_aligned = false;
    Format m_format = Format::None;
    std::vector<std::uint8_t> m_pending;  // bytes before the first frame is found
    std::deque<std::vector<std::uint8_t>> m_queue;
    std::size_t m_queued = 0;
    int m_error = 0;
    int m_fd = -1;             // -1 until the first bytes where the file system has no unnamed files
    bool m_bUnnamed = false;   // m_fd is an unnamed file in m_path's folder
    bool m_bNamed = false;     // the file exists under m_path
    bool m_bMadeHere = false;  // the file is new: removed when it got no byte
    std::string m_path;
    std::uint64_t m_written = 0;
    std::function<void(int)> m_onFailure;
    std::thread m_writer;
};
