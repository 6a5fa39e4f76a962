// Speed of the resource store's archive work, each measured beside a baseline in the same run:
// - building an archive from a tree of 2000 files of mixed sizes, against `tar -cf` of the same tree
//   (goal: at most 1.3 times tar's time);
// - opening archives that hold 30000 entries in all (reading, checking and merging their directories),
//   against only reading the same directory bytes.
// The ratios are printed after the table.
#include "app/LeakSuppressions.h"
#include "media/ArchiveBuilder.h"
#include "media/ResourceManager.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

namespace fs = std::filesystem;

// Files drawn into the build tree. Every third `.wav` also gets an `.art` file and one subtitles
// source is added, so the tree holds more than this count.
constexpr int kTreeFiles = 2000;
constexpr int kArchives = 5;
// 5 archives of 6000 entries each give the 30000 entries opened together.
constexpr int kEntriesPerArchive = 6000; // 30000 in all

// Set by main from mkdtemp before any benchmark runs. Every fixture is written under it, and the
// whole folder is removed at the end.
fs::path g_root;

// Draws the contents from the caller's generator, so every later size and name depends on how many
// bytes earlier calls consumed.
void writeBytes(const fs::path& path, size_t size, std::mt19937& random) {
    fs::create_directories(path.parent_path());
    std::vector<char> bytes(size);
    for (char& b : bytes)
        b = char(random());
    FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

// A block folder as games have them: pictures and masks, sounds (some with lip-sync tracks),
// animations, a subtitles source. Most files are small, a few large.
const fs::path& tree() {
    // Built once, on the first call, which happens before the timed loop. Both the build and the
    // tar benchmarks then archive this same tree.
    static const fs::path folder = [] {
        fs::path block = g_root / "Block0";
        std::mt19937 random(1234);
        const char* const folders[] = {"BACK",   "MASK", "MASK/small", "sound",
                                       "speech", "ada",  "pip",        "gulls"};
        for (int i = 0; i < kTreeFiles; ++i) {
            // pick 0–69 gives 512..8191 bytes, 70–94 gives 8192..65535 and 95–99 gives
            // 65536..524287. For example, pick 80 with random() 100 gives 8292 bytes.
            const int pick = int(random() % 100);
            size_t size = pick < 70   ? 512 + random() % 7680
                          : pick < 95 ? 8192 + random() % 57344
                                      : 65536 + random() % 458752;
            // The folder chosen decides the extension: pictures and masks get `.tif`, sound and
            // speech get `.wav`, and the rest get `.mult`.
            const std::string folderName = folders[random() % std::size(folders)];
            std::string name;
            // An rfind at position 0 is a prefix test, so both "MASK" and "MASK/small" match.
            if (folderName == "BACK" || folderName.rfind("MASK", 0) == 0)
                name = "room" + std::to_string(i) + ".tif";
            else if (folderName == "sound" || folderName == "speech")
                name = "line" + std::to_string(i) + ".wav";
            else
                name = "anim" + std::to_string(i) + ".mult";
            writeBytes(block / folderName / name, size, random);
            // The `.art` size (200..2199) is drawn before writeBytes draws its contents, which
            // keeps the generator's order fixed.
            if (name.ends_with(".wav") && i % 3 == 0)
                writeBytes(block / folderName / ("line" + std::to_string(i) + ".art"), 200 + random() % 2000,
                           random);
        }
        // After the two leading bytes, each character is stored as itself followed by a zero byte.
        std::string source = "\xFF\xFE";
        for (int k = 0; k < 500; ++k) {
            // Each of the 500 entries is a line naming a speech file, then its text, both ending
            // in "\r\n".
            for (char c : "*speech\\line" + std::to_string(k) + ".wav\r\nA line of speech, number " +
                              std::to_string(k) + ".\r\n")
                source += {c, '\0'};
        }
        FILE* out = std::fopen((block / "sound" / "subtitres.sub").c_str(), "wb");
        std::fwrite(source.data(), 1, source.size(), out);
        std::fclose(out);
        return block;
    }();
    return folder;
}

void BM_BuildArchive(benchmark::State& state) {
    qm::ArchiveBuildOptions options;
    options.sourceFolder = tree().string();
    options.outputPath = (g_root / "built.dat").string();
    // Each iteration rebuilds the same output path, replacing the previous archive.
    for (auto _ : state) {
        std::string error;
        if (!qm::BuildArchive(options, error))
            state.SkipWithError(error.c_str());
    }
    // Throughput is the number of iterations times the size of the last archive built.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(options.outputPath)));
}

void BM_TarSameTree(benchmark::State& state) {
    // The `-C` option makes tar store paths relative to the tree, as the builder's source folder
    // is.
    const std::string command =
        "tar -cf '" + (g_root / "tree.tar").string() + "' -C '" + tree().string() + "' .";
    for (auto _ : state) {
        // A nonzero exit status from the shell marks the run as skipped rather than stopping the
        // program.
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("tar failed");
    }
}

// Five archives of 6000 entries of 16 bytes, built by the archive builder as a game would ship them.
const std::vector<std::string>& bigArchives() {
    // Seed 99 makes every run produce the same five archives. Each archive comes from its own BigN
    // folder spread over 40 level subfolders; the `_i` suffix keeps names distinct within a
    // folder.
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> result;
        std::mt19937 random(99);
        for (int block = 0; block < kArchives; ++block) {
            const fs::path folder = g_root / ("Big" + std::to_string(block));
            for (int i = 0; i < kEntriesPerArchive; ++i) {
                const std::string level = "level" + std::to_string(random() % 40);
                const std::string name =
                    "anim" + std::to_string(random() % 100000) + "_" + std::to_string(i) + ".mult";
                writeBytes(folder / level / name, 16, random);
            }
            qm::ArchiveBuildOptions options;
            options.sourceFolder = folder.string();
            options.outputPath = (g_root / ("big" + std::to_string(block) + ".dat")).string();
            options.block = block;
            std::string error;
            if (!qm::BuildArchive(options, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                // Exits, because without all five archives the opening benchmarks have nothing to
                // measure.
                std::exit(1);
            }
            result.push_back(options.outputPath);
        }
        return result;
    }();
    return paths;
}

void BM_OpenArchives(benchmark::State& state) {
    const std::vector<std::string>& paths = bigArchives();
    for (auto _ : state) {
        // A fresh store in each iteration means all five archives are opened and merged from
        // scratch every time.
        qm::ResourceManager store;
        std::string error;
        if (!store.openArchives(paths, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(store.entryCount());
    }
}

void BM_ReadDirectoryBytes(benchmark::State& state) {
    const std::vector<std::string>& paths = bigArchives();
    // Sized for a 4-byte prefix plus one directory record per entry. That many bytes are read from
    // offset 0 of every archive.
    std::vector<uint8_t> bytes(4 + size_t(qm::kDirectoryRecordBytes) * kEntriesPerArchive);
    for (auto _ : state) {
        for (const std::string& path : paths) {
            int fd = ::open(path.c_str(), O_RDONLY);
            ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
            benchmark::DoNotOptimize(got);
            ::close(fd);
        }
    }
}

// The build and tar runs take milliseconds each, so at least 2 seconds gives them enough
// iterations.
BENCHMARK(BM_BuildArchive)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TarSameTree)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenArchives)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDirectoryBytes)->Unit(benchmark::kMillisecond);

// Keeps the time per iteration of each benchmark to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Console output is kept unchanged. Only per-iteration runs are recorded, not aggregates; runs
    // with zero iterations are dropped to avoid dividing by zero, and a repeated name overwrites
    // the earlier time.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_seconds[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
        }
    }

    // Prints nothing if either benchmark did not run, for example when filtered out, or if the
    // baseline time is zero. For example, 130 ms over 100 ms prints "build / tar: 1.30 (goal: at
    // most 1.3)".
    void printRatio(const char* what, const std::string& a, const std::string& b, const char* goal) const {
        auto x = m_seconds.find(a);
        auto y = m_seconds.find(b);
        if (x == m_seconds.end() || y == m_seconds.end() || y->second <= 0)
            return;
        std::printf("%s: %.2f%s\n", what, x->second / y->second, goal);
    }

private:
    // Real seconds per iteration, keyed by the benchmark's function name.
    std::map<std::string, double> m_seconds;
};

} // namespace

int main(int argc, char** argv) {
    // mkdtemp rewrites the X's in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/qm-bench-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    g_root = pattern;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("build / tar", "BM_BuildArchive", "BM_TarSameTree", " (goal: at most 1.3)");
    reporter.printRatio("open / read directory bytes", "BM_OpenArchives", "BM_ReadDirectoryBytes", "");
    benchmark::Shutdown();
    // The error_code overload keeps a failed removal from throwing at exit.
    std::error_code ec;
    fs::remove_all(g_root, ec);
    return 0;
}
