// Runs a fuzz entry point once over every given file and every file of the given folders,
// without libFuzzer.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Runs each input as soon as it is found, so inputs ahead of an unreadable argument have already
// run when the program returns 2.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    size_t n = 0;
    for (int i = 1; i < argc; ++i) {
        auto run = [&n](const std::filesystem::path& p) {
            std::ifstream in(p, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), {});
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++n;
        };
        std::error_code ec;
        if (std::filesystem::is_regular_file(argv[i], ec)) {
            run(argv[i]);
            continue;
        }
        // If the folder cannot be opened, ec is set and the iterator equals the end, so the loop
        // is skipped and the check below reports it.
        for (const auto& e : std::filesystem::recursive_directory_iterator(argv[i], ec))
            if (e.is_regular_file()) run(e.path());
        if (ec) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 2;
        }
    }
    std::printf("replayed %zu inputs\n", n);
    // No inputs at all counts as a failure.
    return n ? 0 : 2;
}
