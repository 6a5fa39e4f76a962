/*
 * Builds one block archive from a folder tree. Collector walks the folders depth first in sorted
 * listing order and keeps only files of a resource kind. It checks every path and name limit and
 * pairs each WAV with its ".art" file through CompanionFinder. BuildArchive then sorts the
 * collected files without regard to case and rejects names that collide. writeArchive streams
 * every file's data through ArchiveWriter, starting past the space the directory needs, and writes
 * the directory last at offset 0. All of it goes into a ".part" file that is renamed over the
 * output only when complete.
 */
#include "media/ArchiveBuilder.h"

#include "media/ArchiveBytes.h"
#include "media/BlockArchive.h"
#include "media/ResourceKind.h"
#include "media/ResourceName.h"
#include "media/SubtitleCompiler.h"
#include "platform/GamePaths.h"
#include "platform/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qm {
namespace {

// The game knows a file by its path as seen from the game folder, "Resources\BlockN\...", and such a
// path has always had to stay below 100 characters.
constexpr size_t kMaxScanPathLength = 99;
// One byte of the name field is held back for the terminating NUL, so a name copied by
// writeArchive always ends inside its field, as ParseDirectory demands of every record.
constexpr size_t kMaxNameLength = kArchiveNameBytes - 1;

// One file to archive, kept in the order Collector found it until BuildArchive sorts the whole
// list by name.
struct SourceFile {
    std::string name;          // as stored: backslashes, extension upper-cased
    std::string path;          // on disk
    std::string companionPath; // the ".art" file of a WAV, or empty
    ResourceKind kind = ResourceKind::None;
};

struct FolderItem {
    std::string name;
    bool isFolder = false;
};

std::string errnoText() {
    return std::strerror(errno);
}

// Keeps only folders and regular files, judged by stat, which follows links, so a link to a file
// counts as that file. Entries stat cannot reach are dropped without a message; only a folder that
// cannot be opened is an error.
bool listFolder(const std::string& folder, std::vector<FolderItem>& items, std::string& error) {
    items.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        error = folder + ": cannot list the folder: " + errnoText();
        return false;
    }
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        if (::stat((folder + "/" + name).c_str(), &st) != 0)
            continue; // a dangling link is no file
        if (S_ISDIR(st.st_mode))
            items.push_back({name, true});
        else if (S_ISREG(st.st_mode))
            items.push_back({name, false});
    }
    ::closedir(dir);
    // Listing order differs between file systems; a fixed order makes the companion choice below and
    // every message stable.
    std::sort(items.begin(), items.end(),
              [](const FolderItem& a, const FolderItem& b) { return a.name < b.name; });
    return true;
}

// The files of one folder by name, for finding the ".art" file beside a WAV: the same name with the
// extension ".art", found without regard to case (an exact match first).
class CompanionFinder {
public:
    explicit CompanionFinder(const std::vector<FolderItem>& items) {
        for (const FolderItem& item : items) {
            if (item.isFolder)
                continue;
            m_exact.insert(item.name);
            // emplace never replaces, so the first spelling in byte order wins: of "A.ART" and
            // "a.art", the folded key maps to "A.ART", because upper-case letters sort first.
            m_folded.emplace(folded(item.name), item.name); // keeps the first in listing order
        }
    }

    std::string find(const std::string& wavName) const {
        // walk passes only names that contain a dot, so this cuts at the last one: "Voice.wav"
        // looks for "Voice.art".
        const std::string wanted = wavName.substr(0, wavName.rfind('.')) + ".art";
        // The exact spelling is tried first, so when "x.art" and "X.ART" both sit beside "x.wav",
        // "x.art" is chosen.
        if (m_exact.count(wanted))
            return wanted;
        auto it = m_folded.find(folded(wanted));
        return it == m_folded.end() ? std::string() : it->second;
    }

private:
    static std::string folded(std::string name) {
        for (char& c : name)
            c = char(FoldCase(static_cast<unsigned char>(c)));
        return name;
    }

    std::unordered_set<std::string> m_exact;
    std::unordered_map<std::string, std::string> m_folded;
};

// Appends SourceFiles to the caller's vector, held by reference, so that vector must outlive the
// Collector.
class Collector {
public:
    Collector(std::string scanPrefix, std::vector<SourceFile>& files)
        : m_scanPrefix(std::move(scanPrefix)), m_files(files) {}

    // `relative` is the folder's path below the block folder, each part followed by a backslash.
    bool walk(const std::string& diskFolder, const std::string& relative, std::string& error) {
        // Checked before listing, so a folder whose own game path is too long fails even when it
        // is empty. The prefix "Resources\Block3\" alone already takes 17 of the 99 characters.
        const std::string scanFolder = m_scanPrefix + relative;
        if (scanFolder.size() > kMaxScanPathLength) {
            error = diskFolder + ": the folder's path " + scanFolder + " has " +
                    std::to_string(scanFolder.size()) + " characters; paths must stay below " +
                    std::to_string(kMaxScanPathLength + 1);
            return false;
        }
        std::vector<FolderItem> items;
        if (!listFolder(diskFolder, items, error))
            return false;
        const CompanionFinder companions(items);
        // Any ancestor counts, and the match is case-sensitive: TIF files under "Back\" are left
        // out, while those under "BACK\room\" are kept.
        const bool picturesFolder =
            scanFolder.find("BACK\\") != std::string::npos || scanFolder.find("MASK\\") != std::string::npos;
        for (const FolderItem& item : items) {
            const std::string diskPath = diskFolder + "/" + item.name;
            if (item.isFolder) {
                // Only folders are skipped for a leading dot; a dot file with an extension still
                // goes through ClassifyName below.
                if (item.name[0] == '.')
                    continue;
                // Recursion is depth first, and the first error anywhere stops the whole walk with
                // that message left in `error`.
                if (!walk(diskPath, relative + item.name + "\\", error))
                    return false;
                continue;
            }
            if (item.name.find('.') == std::string::npos)
                continue; // no extension, no kind
            std::string fileName = item.name;
            // Only the extension changes case: "room01.tif" becomes "room01.TIF", and the folder
            // part in `relative` keeps its disk spelling.
            UpperCaseExtension(fileName.data(), fileName.size());
            const std::string name = relative + fileName;
            ResourceKind kind = ClassifyName(fileName);
            if (kind == ResourceKind::None || (kind == ResourceKind::Image && !picturesFolder))
                continue;

            const std::string scanPath = m_scanPrefix + name;
            if (scanPath.size() > kMaxScanPathLength) {
                error = diskPath + ": its path " + scanPath + " has " + std::to_string(scanPath.size()) +
                        " characters; paths must stay below " + std::to_string(kMaxScanPathLength + 1);
                return false;
            }
            if (name.size() > kMaxNameLength) {
                error = diskPath + ": its name " + name + " has " + std::to_string(name.size()) +
                        " characters; an archive holds names of at most " + std::to_string(kMaxNameLength);
                return false;
            }
            // Tested before the push, so the list never exceeds kMaxArchiveEntries; the file that
            // would be one more fails the build.
            if (m_files.size() == size_t(kMaxArchiveEntries)) {
                error = diskPath + ": more than " + std::to_string(kMaxArchiveEntries) +
                        " files to archive; an archive holds at most " + std::to_string(kMaxArchiveEntries);
                return false;
            }
            SourceFile file{name, diskPath, {}, kind};
            if (kind == ResourceKind::Sound) {
                // The lookup uses the file's disk name, not the upper-cased one, so the companion
                // matches the WAV's own spelling first.
                std::string companion = companions.find(item.name);
                if (!companion.empty())
                    file.companionPath = diskFolder + "/" + companion;
            }
            m_files.push_back(std::move(file));
        }
        return true;
    }

private:
    std::string m_scanPrefix;
    std::vector<SourceFile>& m_files;
};

// Appends to the archive through a buffer, so that many small files cost few writes.
class ArchiveWriter {
public:
    // Both positions start at the data start, leaving the bytes before it for the directory that
    // writeArchive writes last. The buffer is 1 MiB.
    explicit ArchiveWriter(int fd, int64_t start) : m_fd(fd), m_position(start), m_filePosition(start) {
        m_buffer.resize(1 << 20);
    }

    int64_t position() const { return m_position; }

    // position() advances as bytes enter the buffer, not when they reach the file, so it already
    // counts bytes not yet flushed.
    bool append(const uint8_t* data, size_t length, std::string& error) {
        while (length > 0) {
            size_t room = m_buffer.size() - m_used;
            if (room == 0) {
                if (!flush(error))
                    return false;
                continue;
            }
            size_t n = std::min(room, length);
            std::memcpy(m_buffer.data() + m_used, data, n);
            m_used += n;
            m_position += int64_t(n);
            data += n;
            length -= n;
        }
        return true;
    }

    // Copies a whole file, reading straight into the buffer.
    bool appendFile(const std::string& path, std::string& error) {
        int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) {
            error = path + ": cannot open: " + errnoText();
            return false;
        }
        bool ok = true;
        for (;;) {
            // The buffer is flushed only when full, so each read fills whatever room is left and
            // files of unknown length need no size up front.
            if (m_used == m_buffer.size() && !flush(error)) {
                ok = false;
                break;
            }
            ssize_t got = ::read(in, m_buffer.data() + m_used, m_buffer.size() - m_used);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                error = path + ": cannot read: " + errnoText();
                ok = false;
                break;
            }
            if (got == 0)
                break;
            m_used += size_t(got);
            m_position += got;
        }
        ::close(in);
        return ok;
    }

    // pwrite goes to m_filePosition, so the descriptor's own file position plays no part. The loop
    // carries on after short writes, and a return of 0 counts as failure so the loop cannot spin.
    bool flush(std::string& error) {
        size_t done = 0;
        while (done < m_used) {
            ssize_t put = ::pwrite(m_fd, m_buffer.data() + done, m_used - done, off_t(m_filePosition));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                error = std::string("cannot write the archive: ") + errnoText();
                return false;
            }
            done += size_t(put);
            m_filePosition += put;
        }
        // Reset only after every byte is written; on failure the buffered bytes stay where they
        // are.
        m_used = 0;
        return true;
    }

private:
    int m_fd;
    int64_t m_position;     // where the next appended byte goes
    int64_t m_filePosition; // where the buffer's first byte goes
    std::vector<uint8_t> m_buffer;
    size_t m_used = 0;
};

// Subtitle sources are compiled whole, so they are read into memory in 64 KiB pieces instead of
// streamed.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    bytes.clear();
    int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = path + ": cannot open: " + errnoText();
        return false;
    }
    uint8_t piece[65536];
    for (;;) {
        ssize_t got = ::read(in, piece, sizeof piece);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = path + ": cannot read: " + errnoText();
            ::close(in);
            return false;
        }
        if (got == 0)
            break;
        bytes.insert(bytes.end(), piece, piece + got);
    }
    ::close(in);
    return true;
}

// Data goes first and the directory last, because each record's offset and size are known only
// once its file has been written.
bool writeArchive(const std::vector<SourceFile>& files, int fd, const ArchiveBuildOptions& options,
                  std::string& error) {
    const int64_t count = int64_t(files.size());
    std::vector<DirectoryRecord> records(files.size());
    ArchiveWriter writer(fd, BlockArchive::DataStart(count));
    ArchiveBuildProgress progress{0, int32_t(count), 0};
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> compiled;

    for (size_t i = 0; i < files.size(); ++i) {
        const SourceFile& file = files[i];
        // The record's offset is taken before appending and its size from the position afterwards,
        // so a sound's size covers the WAV and its companion together: a 40000-byte WAV with a
        // 512-byte ".art" gives 40512.
        const int64_t offset = writer.position();
        bool ok = true;
        switch (file.kind) {
        case ResourceKind::Subtitles: {
            std::vector<std::string> warnings;
            ok = readWholeFile(file.path, bytes, error) &&
                 SubtitleCompiler::compile(bytes, file.path, compiled, error, &warnings) &&
                 writer.append(compiled.data(), compiled.size(), error);
            // Runs whether or not the compile succeeded, so warnings gathered before a failed
            // compile are still reported before the build fails.
            for (const std::string& text : warnings) {
                if (options.warning)
                    options.warning(text);
            }
            break;
        }
        case ResourceKind::Sound:
            ok = writer.appendFile(file.path, error) &&
                 (file.companionPath.empty() || writer.appendFile(file.companionPath, error));
            break;
        default:
            ok = writer.appendFile(file.path, error);
            break;
        }
        if (!ok)
            return false;
        // Checked after each file. Since offset never exceeds the position, passing this check
        // means the file's offset and size both fit the record's 32-bit fields.
        if (writer.position() > std::numeric_limits<int32_t>::max()) {
            error = file.path + ": the archive would pass 2 GiB, beyond the offsets it can store";
            return false;
        }
        DirectoryRecord& record = records[i];
        // walk limited the name to kMaxNameLength, so it fits with at least one byte to spare.
        std::memcpy(record.name, file.name.data(), file.name.size());
        record.offset = int32_t(offset);
        record.size = int32_t(writer.position() - offset);
        record.block = options.block;
        progress.filesDone = int32_t(i + 1);
        progress.bytesWritten = writer.position();
        if (options.progress)
            options.progress(progress);
    }
    // All data must reach the file before the head is written, and the last partial buffer is
    // still held by the writer.
    if (!writer.flush(error))
        return false;

    // The head covers the count and every record, and any part the records leave unfilled stays
    // zero.
    std::vector<uint8_t> head(size_t(BlockArchive::DataStart(count)), 0);
    WriteLe32(head.data(), int32_t(count));
    for (size_t i = 0; i < records.size(); ++i)
        BlockArchive::EncodeRecord(records[i], head.data() + 4 + i * kDirectoryRecordBytes);
    size_t done = 0;
    while (done < head.size()) {
        // Written at offset 0 with pwrite, so it lands at the start of the file whatever
        // ArchiveWriter did to the descriptor.
        ssize_t put = ::pwrite(fd, head.data() + done, head.size() - done, off_t(done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            error = std::string("cannot write the archive's directory: ") + errnoText();
            return false;
        }
        done += size_t(put);
    }
    return true;
}

} // namespace

bool BuildArchive(const ArchiveBuildOptions& options, std::string& error) {
    struct stat st;
    if (::stat(options.sourceFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = options.sourceFolder + ": there is no such folder to build from";
        return false;
    }

    std::vector<SourceFile> files;
    // The prefix is the path as the game sees it, used only for the length checks in walk.
    Collector collector("Resources\\Block" + std::to_string(options.block) + "\\", files);
    if (!collector.walk(options.sourceFolder, "", error))
        return false;
    // Sorting without regard to case puts names that differ only in case next to each other, so
    // checking neighbours finds every clash, such as "Voice\A.WAV" beside "VOICE\a.WAV".
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return LessNoCase(a.name, b.name); });
    for (size_t i = 1; i < files.size(); ++i) {
        if (CompareNoCase(files[i - 1].name, files[i].name) == 0) {
            error = files[i - 1].path + " and " + files[i].path +
                    " have the same name without regard to case (" + files[i].name + ")";
            return false;
        }
    }

    const std::string partPath = options.outputPath + ".part";
    int fd = ::open(partPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = partPath + ": cannot create: " + errnoText();
        return false;
    }
    bool ok = writeArchive(files, fd, options, error);
    // A close error is reported only when nothing failed before, so the first error's message is
    // the one kept.
    if (::close(fd) != 0 && ok) {
        error = partPath + ": cannot write: " + errnoText();
        ok = false;
    }
    // Only a complete archive replaces the output; until then a reader never sees a partial file
    // at that path.
    if (ok && ::rename(partPath.c_str(), options.outputPath.c_str()) != 0) {
        error = options.outputPath + ": cannot put the archive in place: " + errnoText();
        ok = false;
    }
    // Any failure, including one after data was written, removes the ".part" file.
    if (!ok)
        ::unlink(partPath.c_str());
    return ok;
}

bool BuildArchive(const std::string& outputPath, int32_t block, std::string& error) {
    const std::string folder = "Resources\\Block" + std::to_string(block);
    ArchiveBuildOptions options;
    options.sourceFolder = ResolveGamePath(folder);
    options.outputPath = outputPath;
    options.block = block;
    // The game starts all the same; the warning is for whoever asks what the runtime does.
    options.warning = [](const std::string& text) { LogVerbose("warning: %s", text.c_str()); };
    struct stat st;
    // Checked here so the message names the game-relative folder instead of the resolved disk
    // path; the other overload checks again.
    if (::stat(options.sourceFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "there is no folder " + folder + " to build it from";
        return false;
    }
    return BuildArchive(options, error);
}

} // namespace qm
