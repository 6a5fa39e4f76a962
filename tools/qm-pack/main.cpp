// qm-pack: the block archive tool for game makers and translators. It builds archives with the
// runtime's own builder, lists and unpacks them (subtitles back to an editable source), and checks them.
#include "app/LeakSuppressions.h"
#include "media/ArchiveBuilder.h"
#include "media/ArchiveBytes.h"
#include "media/ArchiveEntry.h"
#include "media/BlockArchive.h"
#include "media/ResourceKind.h"
#include "media/ResourceManager.h"
#include "media/ResourceName.h"
#include "media/SubtitleCompiler.h"
#include "media/SubtitleTable.h"
#include "platform/CommandLine.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace qm;
namespace fs = std::filesystem;

// Exit statuses as the usage text documents them: 0 for success, 1 when an archive or a build
// failed, 2 for a command line that could not be understood.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "Usage: qm-pack COMMAND ...\n"
    "\n"
    "Commands:\n"
    "  build RESOURCES_DIR OUT [--block N]\n"
    "        build the archive OUT from a block folder, as the game does when an archive is missing;\n"
    "        N is the block number stored in every entry (default: N of a folder named BlockN, else 0)\n"
    "  list ARCHIVE...\n"
    "        show each entry: size in bytes, block, kind, name\n"
    "  extract ARCHIVE [NAME...] -o DIR\n"
    "        write the named entries (default: all) into DIR; subtitles come out as a UTF-16 source\n"
    "        and a sound's lip-sync track as its .art file, so that building DIR gives the same archive\n"
    "  verify ARCHIVE... [--block N]\n"
    "        check every archive as the game would open it, and its layout; with several archives,\n"
    "        warn about names found in more than one. With --block N the archives are checked as\n"
    "        installed as BlockN, BlockN+1, ... in the order given: every entry must name its archive's\n"
    "        block (default: the block the entries of each archive name, which must agree)\n"
    "  --help\n"
    "        show this text\n"
    "  --version\n"
    "        show the version\n"
    "\n"
    "Exit status: 0 when all went well, 1 when an archive or a build failed, 2 for usage errors.\n";

// Prints the message and then the full usage text to stderr, and returns the usage status so that
// a command can return it directly.
int usageError(const std::string& message) {
    std::fprintf(stderr, "qm-pack: %s\n\n%s", message.c_str(), kUsage);
    return kExitUsage;
}

// Returns the failure status so that a command can return it directly; commandVerify also calls it
// only to print, and keeps its own status.
int failure(const std::string& message) {
    std::fprintf(stderr, "qm-pack: %s\n", message.c_str());
    return kExitFailure;
}

void warn(const std::string& message) {
    std::fprintf(stderr, "qm-pack: warning: %s\n", message.c_str());
}

// Accepts only one or two decimal digits, so "07" gives 7 while "123", "-1" or "+3" are refused.
// The number is stored even when it is out of range, and the result is then false because it must
// be below the resource manager's archive limit.
bool parseBlock(const std::string& text, int32_t& block) {
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    block = std::stoi(text);
    return block < ResourceManager::kMaxArchives;
}

// The block number of a source folder named "BlockN" (in any case), else 0.
int32_t blockOfFolder(const std::string& folder) {
    // lexically_normal keeps a trailing separator as an empty filename ("Data/Block3/" gives ""),
    // so in that case the name is taken from the parent path.
    std::string name = fs::path(folder).lexically_normal().filename().string();
    if (name.empty())
        name = fs::path(folder).lexically_normal().parent_path().filename().string();
    int32_t block = 0;
    // The size test needs at least one character after "block": "Block3" and "BLOCK12" give 3 and
    // 12, while "Block", "Blocks" or "Block123" fall back to 0.
    if (name.size() > 5 && CompareNoCase(name.substr(0, 5), "block") == 0 &&
        parseBlock(name.substr(5), block))
        return block;
    return 0;
}

// ---- build ----

int commandBuild(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    std::optional<int32_t> block;
    // Options and positionals may come in any order. A repeated --block keeps the last value, and
    // any other argument starting with "--" is a usage error.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--block") {
            int32_t n = 0;
            if (i + 1 >= args.size() || !parseBlock(args[i + 1], n))
                return usageError("--block needs a block number from 0 to 19");
            block = n;
            ++i;
        } else if (args[i].rfind("--", 0) == 0) {
            return usageError("build: unknown option " + args[i]);
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2)
        return usageError("build needs RESOURCES_DIR and OUT");

    ArchiveBuildOptions options;
    options.sourceFolder = positional[0];
    options.outputPath = positional[1];
    // An explicit --block wins; otherwise the folder name decides. For example, building Block4
    // without --block stamps block 4 on every entry.
    options.block = block ? *block : blockOfFolder(positional[0]);

    // Long builds say how far they are, once a second, after the first second.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::time_point lastReport = start;
    bool reported = false;
    // The callback captures the clock state and options by reference, so it is valid only while
    // BuildArchive runs inside this function. Reports are throttled: nothing in the first second,
    // then at most one line per second.
    options.progress = [&](const ArchiveBuildProgress& progress) {
        Clock::time_point now = Clock::now();
        if (now - start < std::chrono::seconds(1) || now - lastReport < std::chrono::seconds(1))
            return;
        lastReport = now;
        // Remembers that a progress line was printed, so that a closing "done" line appears only
        // for builds long enough to have reported.
        reported = true;
        std::fprintf(stderr, "qm-pack: %s: %d of %d files, %.1f MB\n", options.outputPath.c_str(),
                     progress.filesDone, progress.fileCount, double(progress.bytesWritten) / 1e6);
    };

    options.warning = [](const std::string& text) { warn(text); };

    std::string error;
    if (!BuildArchive(options, error))
        return failure("cannot build " + options.outputPath + ": " + error);
    // Reopening the new archive with the runtime reader confirms that it can be opened and
    // supplies the entry count and file size for the summary.
    BlockArchive archive;
    if (!archive.open(options.outputPath, error))
        return failure(options.outputPath + ": " + error);
    if (reported)
        std::fprintf(stderr, "qm-pack: %s: done\n", options.outputPath.c_str());
    std::printf("%s: %zu entries, block %d, %lld bytes\n", options.outputPath.c_str(),
                archive.records().size(), options.block, static_cast<long long>(archive.fileSize()));
    return kExitOk;
}

// ---- list ----

std::string kindText(std::string_view name) {
    ResourceKind kind = ClassifyName(name);
    // Entries whose name maps to no resource kind show "-" in the kind column.
    return kind == ResourceKind::None ? "-" : ResourceKindName(kind);
}

int commandList(const std::vector<std::string>& args) {
    if (args.empty())
        return usageError("list needs an ARCHIVE");
    // Every argument is checked for options before any archive is opened, so a bad option prints
    // no part of the listing.
    for (const std::string& path : args) {
        if (path.rfind("--", 0) == 0)
            return usageError("list: unknown option " + path);
    }
    // Archives are listed in argument order. The first one that cannot be opened stops the command
    // with a failure, after the earlier archives were already printed.
    for (const std::string& path : args) {
        BlockArchive archive;
        std::string error;
        if (!archive.open(path, error))
            return failure(path + ": " + error);
        // A path header is printed only when there are several archives, so a single listing stays
        // as plain columns.
        if (args.size() > 1)
            std::printf("%s:\n", path.c_str());
        for (const DirectoryRecord& record : archive.records()) {
            std::printf("%10d %5d  %-4s  %s\n", record.size, record.block,
                        kindText(record.nameView()).c_str(), std::string(record.nameView()).c_str());
        }
    }
    return kExitOk;
}

// ---- extract ----

bool writeFile(const fs::path& path, const uint8_t* data, size_t size, std::string& error) {
    std::error_code ec;
    // Directory creation errors are ignored here. If the folder is missing, the ofstream fails to
    // open and the write error below is reported instead.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    // Covers both a failed open and a failed write, since out is in a failed state after either.
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// The place of an entry below DIR; empty for names that would climb out of it.
fs::path outputPathOf(const fs::path& dir, std::string_view name) {
    fs::path path = dir;
    size_t start = 0;
    // Using <= lets the loop run once more after a trailing backslash, so its empty last part is
    // seen and refused; an empty name is refused the same way. Example: "music\\intro.ogg" under
    // "out" yields out/music/intro.ogg, while "a\\..\\b" or "a/b" yield an empty path.
    while (start <= name.size()) {
        // Only backslashes separate parts. A forward slash inside a part is refused rather than
        // split, since fs::path would treat it as a separator.
        size_t end = name.find('\\', start);
        if (end == std::string_view::npos)
            end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('/') != std::string_view::npos)
            return {};
        path /= std::string(part);
        start = end + 1;
    }
    return path;
}

// Writes one entry below `dir`. False with `error` when it cannot be written; `damaged` is set when it
// was written as stored because its contents are damaged (the extraction then fails as a whole, but
// nothing of the archive is left out).
bool extractEntry(const BlockArchive& archive, const DirectoryRecord& record, const fs::path& dir,
                  bool& damaged, std::string& error) {
    const std::string name(record.nameView());
    const fs::path target = outputPathOf(dir, name);
    if (target.empty()) {
        error = "the entry name " + name + " would leave " + dir.string();
        return false;
    }
    // The whole entry is read into memory through the archive's descriptor, at the record's offset
    // and size.
    std::optional<std::vector<uint8_t>> bytes =
        ArchiveEntry(archive.fd(), record.offset, record.size).readAll();
    if (!bytes) {
        error = name + ": cannot read its data";
        return false;
    }

    switch (ClassifyName(name)) {
    case ResourceKind::Subtitles: {
        std::string fault;
        std::unique_ptr<SubtitleTable> table = SubtitleTable::Parse(*bytes, fault);
        if (!table) {
            std::fprintf(stderr, "qm-pack: %s: damaged subtitles (%s); written as stored\n", name.c_str(),
                         fault.c_str());
            damaged = true;
            break;
        }
        // Parsed subtitles are written as their editable source. The source is compiled again and
        // compared with the stored bytes; a mismatch only warns, and the source is still written.
        std::vector<uint8_t> source = SubtitleCompiler::decompile(*table);
        std::vector<uint8_t> again;
        if (!SubtitleCompiler::compile(source, name, again, fault) || again != *bytes)
            warn(name + ": the subtitles source written does not compile back to the same bytes");
        return writeFile(target, source.data(), source.size(), error);
    }
    case ResourceKind::Sound: {
        // A lip-sync track was appended from the ".art" file: its bytes, its 16-bit length and 0xFEFF.
        const size_t size = bytes->size();
        // Example: take a 1000-byte entry whose last two bytes read 0xFEFF and whose two bytes
        // before them give 96. Then track is 100, so the first 900 bytes are written as the sound,
        // and the last 100, including the length and the marker, go to the .art file beside it.
        if (size >= 4 && ReadLe16(bytes->data() + size - 2) == 0xFEFF) {
            const size_t track = size_t(ReadLe16(bytes->data() + size - 4)) + 4;
            // A length larger than the entry means the tail is not a track. The entry then falls
            // through and is written whole.
            if (track <= size) {
                fs::path art = target;
                art.replace_extension(".art");
                // The .art file is written only after the sound was written; if either write
                // fails, the function stops with error set.
                return writeFile(target, bytes->data(), size - track, error) &&
                       writeFile(art, bytes->data() + size - track, track, error);
            }
        }
        break;
    }
    default:
        break;
    }
    // Reached for other kinds, for sounds without a valid track, and for damaged subtitles, which
    // are therefore kept byte for byte.
    return writeFile(target, bytes->data(), bytes->size(), error);
}

int commandExtract(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    std::string dir;
    for (size_t i = 0; i < args.size(); ++i) {
        // "-o" may appear anywhere; a repeated one keeps the last folder.
        if (args[i] == "-o") {
            if (i + 1 >= args.size())
                return usageError("-o needs a folder");
            dir = args[++i];
        } else if (args[i].rfind("--", 0) == 0) {
            return usageError("extract: unknown option " + args[i]);
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.empty() || dir.empty())
        return usageError("extract needs an ARCHIVE and -o DIR");

    const std::string path = positional[0];
    BlockArchive archive;
    std::string error;
    if (!archive.open(path, error))
        return failure(path + ": " + error);

    std::vector<const DirectoryRecord*> chosen;
    // With no names given, every entry is extracted in directory order.
    if (positional.size() == 1) {
        for (const DirectoryRecord& record : archive.records())
            chosen.push_back(&record);
    }
    // Each name is matched case-insensitively against the first entry with that name. A name given
    // twice is extracted twice, and a missing name fails before anything is written.
    for (size_t i = 1; i < positional.size(); ++i) {
        const DirectoryRecord* found = nullptr;
        for (const DirectoryRecord& record : archive.records()) {
            if (CompareNoCase(record.nameView(), positional[i]) == 0) {
                found = &record;
                break;
            }
        }
        if (!found)
            return failure(path + ": there is no entry named " + positional[i]);
        chosen.push_back(found);
    }
    bool damaged = false;
    // The first entry that cannot be written stops the command, and earlier entries stay on disk.
    // Damaged subtitles do not stop it, but they turn the exit status into a failure at the end.
    for (const DirectoryRecord* record : chosen) {
        if (!extractEntry(archive, *record, dir, damaged, error))
            return failure(path + ": " + error);
    }
    return damaged ? kExitFailure : kExitOk;
}

// ---- verify ----

struct VerifiedArchive {
    std::string path;
    // -1 means no block is known yet. Without --block, an archive with no entries keeps it and is
    // printed as block 0.
    int32_t block = -1;
    // A copy of the directory, kept so that the cross-archive checks can run after the archive
    // itself was closed.
    std::vector<DirectoryRecord> records;
};

// Every check of one archive; faults go to `faults`, harmless oddities are warned about. `installedAs`
// is the block the game will open the archive as, when known.
bool verifyArchive(const std::string& path, std::optional<int32_t> installedAs, VerifiedArchive& result,
                   std::vector<std::string>& faults) {
    BlockArchive archive;
    std::string error;
    // An archive that cannot be opened yields only this one fault; no other check runs.
    if (!archive.open(path, error)) {
        faults.push_back(error);
        return false;
    }
    const std::vector<DirectoryRecord>& records = archive.records();
    result.path = path;
    result.records = records;
    auto entryText = [&](size_t i) {
        return "entry " + std::to_string(i) + " (" + std::string(records[i].nameView()) + ")";
    };

    // Layout: the data of the entries back to back from 4 + 100n to the end of the file, each size the
    // distance to the next entry.
    int64_t expected = BlockArchive::DataStart(int64_t(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].offset != expected) {
            faults.push_back(entryText(i) + " starts at " + std::to_string(records[i].offset) +
                             ", expected " + std::to_string(expected));
            break;
        }
        expected += records[i].size;
    }
    // The end is compared only when every offset matched, because expected means nothing after a
    // break.
    if (faults.empty() && expected != archive.fileSize()) {
        faults.push_back("the data ends at " + std::to_string(expected) + " but the file has " +
                         std::to_string(archive.fileSize()) + " bytes");
    }

    if (installedAs)
        result.block = *installedAs;
    // Without installedAs, the first entry naming a usable block sets the archive's block, and
    // every later entry must name the same one. Entries naming an unusable block are faulted and
    // do not set it.
    for (size_t i = 0; i < records.size(); ++i) {
        if (installedAs) {
            // The game reads an entry's data through the archive of the block it names, and refuses to
            // start when that is not the archive holding it.
            if (records[i].block != *installedAs) {
                faults.push_back(entryText(i) + " belongs to block " + std::to_string(records[i].block) +
                                 ", not to block " + std::to_string(*installedAs));
            }
        } else if (records[i].block < 0 || records[i].block >= ResourceManager::kMaxArchives) {
            faults.push_back(entryText(i) + " names block " + std::to_string(records[i].block) +
                             ", which cannot be opened");
        } else if (result.block < 0) {
            result.block = records[i].block;
        } else if (records[i].block != result.block) {
            faults.push_back(entryText(i) + " names block " + std::to_string(records[i].block) +
                             " but the entries before it block " + std::to_string(result.block));
        }
    }

    std::vector<size_t> order(records.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorting indices instead of records keeps the original positions for messages. Because the
    // sort is stable, the result is the identity exactly when the directory is already in
    // case-insensitive name order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return LessNoCase(records[a].nameView(), records[b].nameView());
    });
    bool sorted = true;
    for (size_t i = 0; i < order.size(); ++i) {
        sorted = sorted && order[i] == i;
        // Names that are equal up to case end up side by side after sorting, so comparing
        // neighbours finds every duplicate; three equal names give two faults.
        if (i > 0 && CompareNoCase(records[order[i - 1]].nameView(), records[order[i]].nameView()) == 0) {
            faults.push_back(entryText(order[i]) + " has the same name as " + entryText(order[i - 1]) +
                             "; only one of them can be fetched");
        }
    }
    if (!sorted)
        warn(path + ": the directory is not sorted by name (the game sorts it itself)");

    // Each entry reserves kArchiveBytesPerEntry bytes of header, but its record uses only
    // kDirectoryRecordBytes. That leaves this many bytes between the last record and the data. A
    // gap that cannot be read is warned about as well.
    const size_t gap = size_t(kArchiveBytesPerEntry - kDirectoryRecordBytes) * records.size();
    if (gap > 0) {
        ArchiveEntry gapBytes(archive.fd(), 4 + int64_t(kDirectoryRecordBytes) * int64_t(records.size()),
                              int64_t(gap));
        std::optional<std::vector<uint8_t>> bytes = gapBytes.readAll();
        if (!bytes || std::any_of(bytes->begin(), bytes->end(), [](uint8_t b) { return b != 0; }))
            warn(path + ": the gap after the directory is not all zeros");
    }

    for (size_t i = 0; i < records.size(); ++i) {
        // The builder never makes such a name, and extract refuses it: the archive could not be unpacked.
        if (outputPathOf(".", records[i].nameView()).empty())
            faults.push_back(entryText(i) + " cannot be extracted: its name has an empty, \".\" or \"..\" "
                                            "part, or a \"/\", and could lead out of the folder");
        const ResourceKind kind = ClassifyName(records[i].nameView());
        if (kind == ResourceKind::None) {
            warn(path + ": " + entryText(i) + " is of no resource kind; the game never fetches it");
        } else if (kind == ResourceKind::Subtitles) {
            // Only subtitles have their data parsed; other kinds are checked by name only.
            std::optional<std::vector<uint8_t>> bytes =
                ArchiveEntry(archive.fd(), records[i].offset, records[i].size).readAll();
            // Preset so that a failed read has a message; Parse overwrites it when the data was
            // read but cannot be parsed.
            std::string fault = "its data cannot be read";
            if (!bytes || !SubtitleTable::Parse(*bytes, fault))
                faults.push_back(entryText(i) + " holds damaged subtitles: " + fault);
        }
    }
    return faults.empty();
}

int commandVerify(const std::vector<std::string>& options) {
    std::vector<std::string> args;
    std::optional<int32_t> firstBlock;
    for (size_t i = 0; i < options.size(); ++i) {
        if (options[i] == "--block") {
            int32_t n = 0;
            if (i + 1 >= options.size() || !parseBlock(options[i + 1], n))
                return usageError("--block needs a block number from 0 to 19");
            firstBlock = n;
            ++i;
        } else if (options[i].rfind("--", 0) == 0) {
            return usageError("verify: unknown option " + options[i]);
        } else {
            args.push_back(options[i]);
        }
    }
    if (args.empty())
        return usageError("verify needs an ARCHIVE");
    bool ok = true;
    std::vector<VerifiedArchive> archives;
    for (size_t a = 0; a < args.size(); ++a) {
        const std::string& path = args[a];
        std::optional<int32_t> installedAs;
        if (firstBlock)
            installedAs = *firstBlock + int32_t(a);
        VerifiedArchive archive;
        std::vector<std::string> faults;
        bool verified = false;
        // An archive that would fall past the last block the game opens is faulted without being
        // opened.
        if (installedAs && *installedAs >= ResourceManager::kMaxArchives) {
            faults.push_back("it would be block " + std::to_string(*installedAs) +
                             "; the game opens blocks 0 to " +
                             std::to_string(ResourceManager::kMaxArchives - 1));
        } else {
            verified = verifyArchive(path, installedAs, archive, faults);
        }
        // Only archives that pass every check take part in the count and name checks across
        // archives below.
        if (verified) {
            std::printf("%s: ok, %zu entries, block %d\n", path.c_str(), archive.records.size(),
                        archive.block < 0 ? 0 : archive.block);
            archives.push_back(std::move(archive));
        } else {
            for (const std::string& fault : faults)
                std::fprintf(stderr, "qm-pack: %s: %s\n", path.c_str(), fault.c_str());
            ok = false;
        }
    }

    // failure() prints here, but its return value is dropped. The command continues so that every
    // problem is reported, and ok carries the result.
    if (args.size() > size_t(ResourceManager::kMaxArchives)) {
        failure(std::to_string(args.size()) + " archives; the game opens at most " +
                std::to_string(ResourceManager::kMaxArchives));
        ok = false;
    }
    size_t total = 0;
    for (const VerifiedArchive& archive : archives)
        total += archive.records.size();
    if (total > size_t(ResourceManager::kMaxEntries)) {
        failure("the archives hold " + std::to_string(total) + " entries together, more than the " +
                std::to_string(ResourceManager::kMaxEntries) + " the game's table holds");
        ok = false;
    }
    // A name in two archives: the game keeps the one of the lower block.
    std::map<std::string, const VerifiedArchive*> seen;
    for (const VerifiedArchive& archive : archives) {
        for (const DirectoryRecord& record : archive.records) {
            std::string key(record.nameView());
            for (char& c : key)
                c = char(FoldCase(static_cast<unsigned char>(c)));
            auto [it, inserted] = seen.emplace(key, &archive);
            // A repeat within the same archive is skipped here, since verifyArchive has already
            // faulted it.
            if (!inserted && it->second != &archive) {
                warn(std::string(record.nameView()) + " is in both " + it->second->path + " (block " +
                     std::to_string(it->second->block) + ") and " + archive.path + " (block " +
                     std::to_string(archive.block) + "); the game uses the one of the lower block");
            }
        }
    }
    return ok ? kExitOk : kExitFailure;
}

} // namespace

int main(int argc, char** argv) {
    // argv[0] is dropped. The first remaining word is the command, and the rest go to its handler.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return usageError("no command given");
    const std::string command = args[0];
    args.erase(args.begin());
    // "-h" and "help" are recognised only as the command itself, and --version likewise only as
    // the command.
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    if (command == "--version") {
        std::fputs(VersionText("qm-pack").c_str(), stdout);
        return kExitOk;
    }
    // A "--help" anywhere after a command shows the usage and succeeds without running the
    // command, even when other arguments are invalid.
    for (const std::string& arg : args) {
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return kExitOk;
        }
    }
    if (command == "build")
        return commandBuild(args);
    if (command == "list")
        return commandList(args);
    if (command == "extract")
        return commandExtract(args);
    if (command == "verify")
        return commandVerify(args);
    return usageError("unknown command " + command);
}
