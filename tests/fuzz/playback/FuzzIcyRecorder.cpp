// The recorder on an arbitrary stream: ICY metadata blocks at any interval, cut into chunks at
// any place. The file holds exactly the audio bytes (a reference reading takes the metadata
// out), from a frame start on and nothing else; a recording that wrote nothing leaves no file.
//
// Input: byte 0 the format (even MP3, odd AAC), bytes 1-2 the metadata interval (0: none),
// byte 3 the chunk size seed, the rest the stream.

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/dshow/StreamRecorder.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace korvo_fuzz;

namespace {
// The audio of an ICY stream: interval bytes, a length byte, 16 times that many metadata bytes.
std::string ReferenceAudio(const uint8_t* data, size_t size, size_t interval) {
    if (interval == 0) return std::string(reinterpret_cast<const char*>(data), size);
    std::string audio;
    size_t i = 0;
    while (i < size) {
        const size_t n = std::min(interval, size - i);
        audio.append(reinterpret_cast<const char*>(data + i), n);
        i += n;
        if (i >= size) break;
        i += 1 + static_cast<size_t>(data[i]) * 16;
    }
    return audio;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const auto format = data[0] % 2 == 0 ? CStreamRecorder::Format::Mp3 : CStreamRecorder::Format::Aac;
    const size_t interval = static_cast<size_t>(data[1]) << 8 | data[2];
    const size_t chunkSeed = data[3];
    data += 4;
    size -= 4;

    const std::string path = WriteInput("icy-recording", data, 0).ToUtf8();
    ::unlink(path.c_str());
    std::string written;
    {
        CStreamRecorder recorder;
        recorder.Reset(interval);
        Check(recorder.Start(path, format, true) == 0, "the recording could not start");
        // Chunks of 1 to 256 bytes, changing with the position, so that every boundary of the
        // metadata falls between and inside them.
        for (size_t at = 0, k = 0; at < size; ++k) {
            const size_t n = std::min(size - at, 1 + (chunkSeed * 31 + k * 17) % 256);
            recorder.Feed(data + at, n);
            at += n;
        }
        Check(recorder.Stop() == 0, "the recording failed");
        struct stat st {};
        if (recorder.BytesWritten() == 0) {
            Check(::stat(path.c_str(), &st) != 0, "an empty recording left a file");
            return 0;
        }
        written = korvo_test::ReadBytes(CString::FromUtf8(path));
        Check(written.size() == recorder.BytesWritten(), "the file holds other than the bytes written");
    }
    ::unlink(path.c_str());

    const std::string audio = ReferenceAudio(data, size, interval);
    // Everything from the first frame on: the reference's tail, and it starts with a frame.
    Check(written.size() <= audio.size() && audio.compare(audio.size() - written.size(), written.size(), written) == 0,
          "the file is not the stream's audio from a point on");
    const auto* first = reinterpret_cast<const uint8_t*>(written.data());
    Check(CStreamRecorder::FrameLength(format, first, written.size()) > 0, "the file does not start with a frame");
    return 0;
}
