#pragma once
// Audio-CD images for tests: tones of a given frequency as raw CD sectors or WAVE files, and
// the cue sheets rippers write around them.

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

namespace korvo_test {

constexpr int kSectorBytes = 2352;
constexpr int kSectorsPerSecond = 75;

/// Stereo 16-bit little-endian samples at 44.1 kHz: a sine of freq Hz lasting the sectors.
inline std::string ToneSamples(double freq, int sectors) {
    const int frames = sectors * kSectorBytes / 4;
    std::string out(static_cast<std::size_t>(frames) * 4, '\0');
    for (int i = 0; i < frames; ++i) {
        const auto v = static_cast<std::int16_t>(std::lround(12000.0 * std::sin(2 * M_PI * freq * i / 44100.0)));
        for (int ch = 0; ch < 2; ++ch) {
            out[static_cast<std::size_t>(i) * 4 + ch * 2] = static_cast<char>(v & 0xFF);
            out[static_cast<std::size_t>(i) * 4 + ch * 2 + 1] = static_cast<char>((v >> 8) & 0xFF);
        }
    }
    return out;
}

inline std::string Le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

/// A RIFF WAVE file around CD samples, with a LIST chunk before the data as some rippers write.
inline std::string WaveFile(const std::string& samples, std::uint32_t rate = 44100) {
    const std::string list = std::string("LIST") + Le32(4 + 8 + 6) + "INFOINAM" + Le32(5) + std::string("Tone\0\0", 6);
    std::string fmt = std::string("fmt ") + Le32(16);
    fmt += std::string("\x01\x00\x02\x00", 4) + Le32(rate) + Le32(rate * 4) + std::string("\x04\x00\x10\x00", 4);
    const std::string data = std::string("data") + Le32(static_cast<std::uint32_t>(samples.size())) + samples;
    const std::string body = "WAVE" + fmt + list + data;
    return "RIFF" + Le32(static_cast<std::uint32_t>(body.size())) + body;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace korvo_test
