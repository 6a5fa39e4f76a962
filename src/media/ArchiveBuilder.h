#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qm {

// How far a build has come, for tools that show progress on long builds.
struct ArchiveBuildProgress {
    int32_t filesDone = 0;
    int32_t fileCount = 0;
    int64_t bytesWritten = 0;
};

struct ArchiveBuildOptions {
    std::string sourceFolder;                                  // the block folder on disk
    std::string outputPath;                                    // the archive to write
    int32_t block = 0;                                         // the block number stored in every entry
    std::function<void(const ArchiveBuildProgress&)> progress; // called after each file; may be empty
    // Called with each warning about a file that is stored all the same (a subtitles source the
    // compiler had to bend, see SubtitleCompiler); may be empty.
    std::function<void(const std::string&)> warning;
};

// Builds a block archive from the files of a block folder and its subfolders (see BlockArchive.h for
// the format):
// - Subfolders whose names begin with '.' are left out; so are files of no resource kind, and TIF
//   files outside a folder path that contains "BACK\" or "MASK\" (upper case, as the game's folders
//   are named).
// - An entry's name is its path below the block folder with backslashes and its extension in upper
//   case: BACK/room01.tif is stored as BACK\room01.TIF.
// - SUB sources are stored compiled (SubtitleCompiler); a WAV is stored followed by the file of the
//   same name with the extension ".art" beside it, when there is one; TIF and MULT files as they are.
// - The directory is sorted by name without regard to case; data follows it in the same order.
// - The bytes of a name field after its NUL and the gap after the directory are zeros, so building the
//   same folder twice gives the same archive.
// The archive is written beside the output path and moved into place when complete, so a failed
// build never leaves a partial archive behind. Fails, naming the file, on more than 30000 files, a
// name that does not fit its 80-byte field, a path that reaches 100 characters as the game sees it
// ("Resources\BlockN\" and the path below the block folder), two files whose names differ only in
// case, a subtitles source that does not compile, an archive that would pass 2 GiB, and any read or
// write error.
bool BuildArchive(const ArchiveBuildOptions& options, std::string& error);

// The runtime's build of a missing archive: block `block` from the folder "Resources\Block<block>"
// of the current folder (found without regard to case) into `outputPath`.
bool BuildArchive(const std::string& outputPath, int32_t block, std::string& error);

} // namespace qm
