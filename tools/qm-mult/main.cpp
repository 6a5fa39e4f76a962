// qm-mult: the animation (MULT) file tool. It reads files with the runtime's own MultStream over one
// archive entry that spans the whole file, so what it reports is what the game sees.
#include "MultSidecar.h"
#include "app/LeakSuppressions.h"
#include "media/FrameCache.h"
#include "media/FrameCodes.h"
#include "media/MultStream.h"
#include "media/MultWriter.h"
#include "platform/CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

namespace fs = std::filesystem;

namespace qm {
namespace {

// The sidecar's name inside the folder that export writes and build reads.
constexpr const char* kSidecarName = "frames.txt";

constexpr const char* kUsage =
    "Usage: qm-mult COMMAND ...\n"
    "\n"
    "Commands:\n"
    "  info FILE          list the chunks and records of an animation file\n"
    "  check FILE         decode every record; exit 1 with the first fault\n"
    "  export FILE DIR    write every frame as DIR/cCCCC-rRRR.png and the records as\n"
    "                     DIR/frames.txt\n"
    "  build DIR OUT      build an animation file from such a folder\n"
    "  --help             show this text\n"
    "  --version          show the version\n";

// Returns exit status 1 so commands can end with return failure(...).
int failure(const std::string& text) {
    std::fprintf(stderr, "qm-mult: %s\n", text.c_str());
    return 1;
}

// A MULT file on disk, read as one archive entry.
class MultFile {
public:
    MultFile() = default;
    // Copying is deleted because two copies would close the same descriptor twice.
    MultFile(const MultFile&) = delete;
    MultFile& operator=(const MultFile&) = delete;
    ~MultFile() {
        // The stream is released before the descriptor it was built over is closed.
        m_stream.reset();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // Expects a fresh object. On a failed fstat the descriptor stays open, and the destructor
    // closes it.
    bool open(const std::string& path, std::string& error) {
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (m_fd < 0 || fstat(m_fd, &info) != 0) {
            error = "cannot open " + path + ": " + std::strerror(errno);
            return false;
        }
        // The archive entry covers the whole file, from offset 0 to its size on disk.
        m_stream = std::make_unique<MultStream>(ArchiveEntry(m_fd, 0, info.st_size));
        return true;
    }
    // Valid only after open has returned true; until then there is no stream.
    MultStream& stream() { return *m_stream; }

private:
    int m_fd = -1;
    std::unique_ptr<MultStream> m_stream;
};

// Gives text such as "chunk 3 record 0" for messages.
std::string where(int32_t chunk, int32_t record) {
    return "chunk " + std::to_string(chunk) + " record " + std::to_string(record);
}

// What reading every record found: the first fault in file order (empty when every record decodes),
// and the oddities that the game reads past.
struct FileReport {
    std::string fault;
    std::vector<std::string> warnings;
};

// Reads every record of the file as the game would draw it. Each picture is decoded once, however
// many aliases lead to it.
FileReport readEveryRecord(MultStream& stream) {
    FileReport report;
    const int32_t chunks = stream.chunkCount();
    if (chunks < 0) {
        report.fault = DescribeMultFault(MultFault::HeaderUnreadable);
        return report;
    }
    if (MultFault fault = stream.headerFault(); fault != MultFault::None) {
        report.fault =
            "chunk count " + std::to_string(stream.storedChunkCount()) + ": " + DescribeMultFault(fault);
        return report;
    }
    // The cache is keyed by the record the lookup ends at. When several aliases lead to one
    // picture, it is decoded and warned about once.
    std::unordered_map<const FrameRecord*, FrameFault> decoded; // chunks stay loaded: records stay put
    std::vector<uint16_t> codes;
    // Chunks are numbered from 1 and records from 0, as in the sidecar.
    for (int32_t k = 1; k <= chunks; ++k) {
        if (MultFault fault = stream.chunkFault(k); fault != MultFault::None) {
            report.fault = "chunk " + std::to_string(k) + ": " + DescribeMultFault(fault);
            return report;
        }
        for (int32_t n = 0; n < stream.recordCount(k); ++n) {
            RecordLookup lookup = stream.find(k, n);
            if (lookup.fault != MultFault::None) {
                report.fault = where(k, n) + ": " + DescribeMultFault(lookup.fault);
                // The extra text appears only when the fault lies at another record, such as an
                // alias target, and not at the one being read.
                if (lookup.faultChunk != k || lookup.faultRecord != n)
                    report.fault += " (met at " + where(lookup.faultChunk, lookup.faultRecord) + ")";
                return report;
            }
            // Inserts a placeholder first so that a record already in the map is never decoded
            // again. The codes buffer is reused across decodes.
            auto [known, first] = decoded.try_emplace(lookup.record, FrameFault::None);
            if (first) {
                known->second = FrameCache::DecodeAlone(*lookup.record, codes);
                // Where the picture itself lies (an alias leads there).
                const std::string place = where(lookup.faultChunk, lookup.faultRecord);
                if (known->second == FrameFault::TrailingCodes)
                    report.warnings.push_back(place + ": " + DescribeFrameFault(known->second) +
                                              " (the game ignores them)");
            }
            // Trailing codes are only a warning. Any other decode fault, cached or fresh, ends the
            // scan at the first record that reaches it.
            if (known->second != FrameFault::None && known->second != FrameFault::TrailingCodes) {
                report.fault = where(k, n) + ": " + DescribeFrameFault(known->second);
                return report;
            }
        }
    }
    return report;
}

void warn(const std::string& path, const std::vector<std::string>& warnings) {
    for (const std::string& text : warnings)
        std::fprintf(stderr, "qm-mult: warning: %s: %s\n", path.c_str(), text.c_str());
}

std::string formatPlacement(const PlacementValues& values) {
    char text[64];
    // Uses %g, which is short for reading but does not always round-trip, unlike the sidecar's
    // placement text.
    std::snprintf(text, sizeof text, "%g %g", double(values.x()), double(values.y()));
    return text;
}

// Lists what the file holds, as far as it can be read; exit status 1 when a part of it cannot be.
int runInfo(const std::string& path) {
    MultFile file;
    std::string error;
    if (!file.open(path, error))
        return failure(error);
    MultStream& stream = file.stream();
    const int32_t chunks = stream.chunkCount();
    if (chunks < 0)
        return failure(path + ": " + DescribeMultFault(MultFault::HeaderUnreadable));
    int set = 0;
    // Counts the stored colours that are not 0.
    for (uint16_t i = 0; i < ColourTable::kStoredColours; ++i)
        set += stream.colourTable()->colour(i) != 0;
    std::printf("%s: %d chunks, %d colours set\n", path.c_str(), chunks, set);
    bool damaged = false;
    // A bad stored chunk count is reported, but listing goes on with the count chunkCount gives.
    if (stream.headerFault() != MultFault::None) {
        std::printf("chunk count %d: %s\n", stream.storedChunkCount(),
                    DescribeMultFault(stream.headerFault()));
        damaged = true;
    }
    for (int32_t k = 1; k <= chunks; ++k) {
        const MultFault chunkFault = stream.chunkFault(k);
        // A bad record count is reported after the chunk line and listing goes on. Any other chunk
        // fault stops the listing at that chunk.
        if (chunkFault != MultFault::None && chunkFault != MultFault::RecordCountInvalid) {
            std::printf("chunk %d: %s\n", k, DescribeMultFault(chunkFault));
            damaged = true;
            break;
        }
        std::printf("chunk %d at %lld: %d records\n", k, static_cast<long long>(stream.chunkOffset(k)),
                    stream.recordCount(k));
        if (chunkFault == MultFault::RecordCountInvalid) {
            std::printf("  record count %d: %s\n", stream.storedRecordCount(k),
                        DescribeMultFault(chunkFault));
            damaged = true;
        }
        for (int32_t n = 0; n < stream.recordCount(k); ++n) {
            const FrameRecord* record = stream.storedRecord(k, n);
            // A record that cannot be read is described through find's fault, and listing moves on
            // to the next index.
            if (!record) {
                std::printf("  %d  %s\n", n, DescribeMultFault(stream.find(k, n).fault));
                damaged = true;
                continue;
            }
            std::printf("  %d  %s %s %s  ", n, record->isAlias() ? "alias" : "picture",
                        QuoteSidecarText(std::string(record->name())).c_str(),
                        QuoteSidecarText(std::string(record->numberText())).c_str());
            if (record->isAlias())
                std::printf("-> %d:%d", record->aliasChunk(), record->aliasRecord());
            else
                std::printf("%dx%d", record->width(), record->height());
            std::printf("  place %s  %d bytes\n", formatPlacement(record->placement()).c_str(),
                        record->length());
        }
    }
    if (damaged)
        std::fprintf(stderr, "qm-mult: %s: the file is damaged (see above)\n", path.c_str());
    return damaged ? 1 : 0;
}

int runCheck(const std::string& path) {
    MultFile file;
    std::string error;
    if (!file.open(path, error))
        return failure(error);
    FileReport report = readEveryRecord(file.stream());
    // Warnings are printed even when a fault follows.
    warn(path, report.warnings);
    if (!report.fault.empty())
        return failure(path + ": " + report.fault);
    int records = 0;
    for (int32_t k = 1; k <= file.stream().chunkCount(); ++k)
        records += file.stream().recordCount(k);
    std::printf("%s: ok, %d chunks, %d records\n", path.c_str(), file.stream().chunkCount(), records);
    return 0;
}

std::string pictureName(int32_t chunk, int32_t record) {
    char name[48];
    // Pads chunks to four digits and records to three: chunk 1 record 0 gives c0001-r000.png.
    // Larger numbers simply widen.
    std::snprintf(name, sizeof name, "c%04d-r%03d.png", chunk, record);
    return name;
}

bool writeText(const fs::path& path, const std::string& text, std::string& error) {
    // Binary mode keeps the text's LF line ends as they are.
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    // Checked after close, so a failure while flushing also counts.
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

int runExport(const std::string& path, const std::string& folder) {
    MultFile file;
    std::string error;
    if (!file.open(path, error))
        return failure(error);
    MultStream& stream = file.stream();
    // Every record is proven to decode before any file is written. This is why storedRecord and
    // DecodeAlone are used below without checks.
    FileReport report = readEveryRecord(stream);
    warn(path, report.warnings);
    if (!report.fault.empty())
        return failure(path + ": " + report.fault);
    std::error_code ec;
    // An existing folder is fine; create_directories then does nothing.
    fs::create_directories(folder, ec);
    if (ec)
        return failure("cannot make the folder " + folder + ": " + ec.message());

    const ColourTable& colours = *stream.colourTable();
    // Slot k - 1 holds chunk k.
    std::vector<SidecarChunk> chunks(size_t(stream.chunkCount()));
    std::vector<uint16_t> codes;
    std::vector<uint32_t> pixels;
    for (int32_t k = 1; k <= stream.chunkCount(); ++k) {
        for (int32_t n = 0; n < stream.recordCount(k); ++n) {
            const FrameRecord& record = *stream.storedRecord(k, n);
            SidecarRecord out;
            out.isAlias = record.isAlias();
            out.name = record.name();
            out.number = record.numberText();
            out.placement = {record.placement().x(), record.placement().y()};
            if (out.isAlias) {
                out.aliasChunk = record.aliasChunk();
                out.aliasRecord = record.aliasRecord();
            } else {
                out.type = record.type();
                out.width = record.width();
                out.height = record.height();
            }
            if (!out.isAlias && out.width > 0 && out.height > 0) {
                FrameCache::DecodeAlone(record, codes);
                // The pixel count is computed in size_t so that a large width times height does
                // not overflow int.
                pixels.assign(size_t(out.width) * size_t(out.height), 0);
                ExpandPixelCodes(codes, colours, out.width, out.height, pixels.data(), out.width);
                out.file = pictureName(k, n);
                // The surface wraps the pixels buffer without copying it, four bytes per pixel
                // with no row padding. It is freed right after saving, and SDL_FreeSurface accepts
                // null.
                SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
                    pixels.data(), out.width, out.height, 32, out.width * 4, SDL_PIXELFORMAT_ARGB8888);
                const std::string png = (fs::path(folder) / out.file).string();
                const bool saved = surface && IMG_SavePNG(surface, png.c_str()) == 0;
                SDL_FreeSurface(surface);
                if (!saved)
                    return failure("cannot write " + png + ": " + SDL_GetError());
            }
            chunks[size_t(k - 1)].push_back(std::move(out));
        }
    }
    // The sidecar is written last, with the input's file name as its title.
    if (!writeText(fs::path(folder) / kSidecarName, WriteSidecar(chunks, fs::path(path).filename().string()),
                   error))
        return failure(error);
    return 0;
}

// Gives every colour of the pictures an index, in the order they are first met; fully transparent
// black takes the transparent index and no place in the table.
class ColourIndexer {
public:
    // Colour 0 maps to the transparent index without using a table slot. Each new colour takes the
    // next slot in the order it is first met: 0xFF112233, then 0xFF445566, get 0 and 1, and
    // 0xFF112233 again gets 0. Returns false once every stored slot is taken.
    bool index(uint32_t argb, uint16_t& out) {
        if (argb == 0) {
            out = ColourTable::kTransparentIndex;
            return true;
        }
        auto found = m_indices.find(argb);
        if (found != m_indices.end()) {
            out = found->second;
            return true;
        }
        if (m_next == ColourTable::kStoredColours)
            return false;
        out = m_next++;
        m_indices.emplace(argb, out);
        m_table.setColour(out, argb);
        return true;
    }
    const ColourTable& table() const { return m_table; }

private:
    std::unordered_map<uint32_t, uint16_t> m_indices;
    ColourTable m_table;
    // The next free slot in the table, counting up from 0.
    uint16_t m_next = 0;
};

bool readPicture(const fs::path& png, const SidecarRecord& record, ColourIndexer& colours,
                 std::vector<uint16_t>& indices, std::string& error) {
    SDL_Surface* loaded = IMG_Load(png.string().c_str());
    if (!loaded) {
        error = "cannot read " + png.string() + ": " + IMG_GetError();
        return false;
    }
    // Any PNG layout is converted to ARGB8888 so that each pixel reads as one uint32 that matches
    // the indexer's keys.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) {
        error = "cannot convert " + png.string() + ": " + SDL_GetError();
        return false;
    }
    // The size is compared with the record before anything is sized by width and height.
    bool good = argb->w == record.width && argb->h == record.height;
    if (!good) {
        // Checked before anything is reserved for the record's size, which may be anything.
        error = png.string() + " is " + std::to_string(argb->w) + "x" + std::to_string(argb->h) +
                ", the record says " + std::to_string(record.width) + "x" + std::to_string(record.height);
        SDL_FreeSurface(argb);
        return false;
    }
    indices.assign(size_t(record.width) * size_t(record.height), 0);
    for (int32_t y = 0; good && y < record.height; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int32_t x = 0; good && x < record.width; ++x) {
            // Indices are stored row by row, width to a row, matching what EncodePixelCodes is
            // given.
            good = colours.index(row[x], indices[size_t(y) * size_t(record.width) + size_t(x)]);
            if (!good)
                error = "the pictures hold more than 4095 colours (met in " + png.string() + ")";
        }
    }
    SDL_FreeSurface(argb);
    return good;
}

int runBuild(const std::string& folder, const std::string& output) {
    const fs::path sidecarPath = fs::path(folder) / kSidecarName;
    std::ifstream in(sidecarPath, std::ios::binary);
    if (!in)
        return failure("cannot read " + sidecarPath.string());
    std::ostringstream whole;
    // The whole sidecar is read into memory at once, because ParseSidecar takes one string.
    whole << in.rdbuf();
    const std::string text = whole.str();
    std::vector<SidecarChunk> sidecar;
    std::string error;
    if (!ParseSidecar(text, sidecar, error))
        return failure(sidecarPath.string() + ": " + error);

    // One indexer serves every picture, so the whole file shares a single colour table.
    ColourIndexer colours;
    std::vector<MultChunkSource> chunks;
    std::vector<uint16_t> indices;
    for (const SidecarChunk& chunk : sidecar) {
        chunks.emplace_back();
        for (const SidecarRecord& record : chunk) {
            MultRecordSource out;
            out.name = record.name;
            out.number = record.number;
            out.isAlias = record.isAlias;
            out.type = record.type;
            out.width = record.width;
            out.height = record.height;
            out.aliasChunk = record.aliasChunk;
            out.aliasRecord = record.aliasRecord;
            out.placement = record.placement;
            // ParseSidecar has already made sure that exactly the pictures with pixels name a
            // file. Every other record is written without codes.
            if (!record.file.empty()) {
                if (!readPicture(fs::path(folder) / record.file, record, colours, indices, error))
                    return failure(error);
                out.codes = EncodePixelCodes(indices, record.width, record.height);
            }
            chunks.back().push_back(std::move(out));
        }
    }
    MultWriteResult written = WriteMult(colours.table(), chunks);
    if (!written.error.empty())
        return failure(written.error);

    // Written aside and renamed, so that a failed build never leaves half a file under the name.
    const std::string partial = output + ".partial";
    std::ofstream out(partial, std::ios::binary);
    out.write(reinterpret_cast<const char*>(written.bytes.data()), std::streamsize(written.bytes.size()));
    out.close();
    std::error_code ec;
    // rename is tried only when the write succeeded, and its error code decides the outcome. On
    // either failure the partial file is removed.
    if (!out || (fs::rename(partial, output, ec), ec)) {
        fs::remove(partial, ec);
        return failure("cannot write " + output);
    }
    return 0;
}

} // namespace
} // namespace qm

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help and version are looked for in every argument before the command, so "qm-mult info
    // --help" prints help.
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::fputs(qm::kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::fputs(qm::VersionText("qm-mult").c_str(), stdout);
            return 0;
        }
    }
    // Usage errors exit with 2, which sets them apart from command failures, which exit with 1.
    auto usage = [](const std::string& why) {
        std::fprintf(stderr, "qm-mult: %s\n%s", why.c_str(), qm::kUsage);
        return 2;
    };
    if (args.empty())
        return usage("no command given");
    const std::string& command = args[0];
    const size_t operands = args.size() - 1;
    // A count of 0 stands for an unknown command.
    const size_t wanted = (command == "info" || command == "check")     ? 1
                          : (command == "export" || command == "build") ? 2
                                                                        : 0;
    if (wanted == 0)
        return usage("unknown command \"" + command + "\"");
    if (operands != wanted)
        return usage(command + " takes " + std::to_string(wanted) + (wanted == 1 ? " file" : " operands"));

    // PNG support is set up once for every command and shut down after it.
    IMG_Init(IMG_INIT_PNG);
    int status = 0;
    if (command == "info")
        status = qm::runInfo(args[1]);
    else if (command == "check")
        status = qm::runCheck(args[1]);
    else if (command == "export")
        status = qm::runExport(args[1], args[2]);
    else
        status = qm::runBuild(args[1], args[2]);
    IMG_Quit();
    return status;
}
