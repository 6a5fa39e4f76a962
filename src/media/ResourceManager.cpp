#include "media/ResourceManager.h"

#include "media/ArchiveBuilder.h"
#include "media/ArchiveEntry.h"
#include "media/ImageResource.h"
#include "media/MultStream.h"
#include "media/ResourceName.h"
#include "media/SubtitleTable.h"
#include "platform/GamePaths.h"
#include "platform/Log.h"
#include "platform/Settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace {

// A sound is handed out as the entry's raw bytes; the sound system finds the lip-sync track at their
// end and asks GetSize for their length.
void* LoadSoundBytes(const ArchiveEntry& entry) {
    void* bytes = std::malloc(size_t(entry.size() > 0 ? entry.size() : 1));
    if (bytes && !entry.readExact(0, bytes, entry.size())) {
        std::free(bytes);
        return nullptr;
    }
    return bytes;
}

void FreeHeapBytes(void* bytes) {
    std::free(bytes);
}

struct KindHandlers {
    ResourceKind kind;
    ResourceLoader load;
    ResourceRelease release;
};

// How each kind of resource is decoded and freed.
constexpr KindHandlers kKindHandlers[] = {
    {ResourceKind::Subtitles, &AsResourceLoader<&SubtitleTable::Load>,
     &AsResourceRelease<&SubtitleTable::Release>},
    {ResourceKind::Image, &AsResourceLoader<&LoadImageResource>, &ReleaseImageResource},
    {ResourceKind::Animation, &AsResourceLoader<&LoadMultStream>, &ReleaseMultStream},
    {ResourceKind::Sound, &LoadSoundBytes, &FreeHeapBytes},
};

// Decodes a picture straight into an existing surface (the display's background after a lost
// surface).
SurfaceDecoder g_pictureDecoder = &DecodeImageInto;

const KindHandlers& handlersOf(ResourceKind kind) {
    for (const KindHandlers& handlers : kKindHandlers) {
        if (handlers.kind == kind)
            return handlers;
    }
    static constexpr KindHandlers kNone{ResourceKind::None, nullptr, nullptr};
    return kNone;
}

std::string archiveLabel(const std::string& path, size_t block) {
    return "the archive " + path + " (Block" + std::to_string(block) + ")";
}

} // namespace

ResourceManager::ResourceManager() {
    m_archives.fill(-1);
}

ResourceManager::~ResourceManager() {
    clear();
}

void ResourceManager::clear() {
    for (ResourceEntry& entry : m_entries) {
        if (entry.cached)
            (entry.release ? entry.release : &FreeHeapBytes)(entry.cached);
    }
    m_entries.clear();
    m_index.clear();
    for (int& fd : m_archives) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

bool ResourceManager::openInstalledArchives(std::string& error) {
    std::vector<ArchiveSource> sources;
    for (int32_t block = 0;; ++block) {
        const std::string name = "Block" + std::to_string(block);
        char value[kInstallSettingCapacity];
        const int status = ReadInstallSetting(name.c_str(), value);
        if (status == kSettingNotFound)
            break; // the archives are numbered without gaps: the first missing name ends them
        if (status != kSettingOk) {
            // Going on without this block would run the game with its resources missing.
            error =
                "the setting " + name + " cannot be read" +
                (status == kSettingTooLong ? ": its value is longer than " +
                                                 std::to_string(kInstallSettingCapacity - 1) + " characters"
                                           : " (status " + std::to_string(status) + ")");
            return false;
        }
        if (block == kMaxArchives) {
            error = "more than " + std::to_string(kMaxArchives) + " archives are named (Block0 to " + name +
                    " and on); the resource store opens at most " + std::to_string(kMaxArchives);
            return false;
        }
        if (value[0] == '\0') {
            error = "the setting " + name + " names no archive file";
            return false;
        }
        sources.push_back({value, ResolveGamePath(value)});
    }

    // Only an archive that does not exist is built: one that exists but cannot be read is an error
    // below, never overwritten.
    for (size_t block = 0; block < sources.size(); ++block) {
        struct stat st;
        if (::stat(sources[block].path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR))
            continue;
        LogVerbose("building %s from Resources\\Block%zu", sources[block].label.c_str(), block);
        std::string fault;
        if (!BuildArchive(sources[block].path, int32_t(block), fault)) {
            error = "cannot build " + archiveLabel(sources[block].label, block) + ": " + fault;
            return false;
        }
    }
    return openSources(sources, error);
}

bool ResourceManager::openArchives(const std::vector<std::string>& paths, std::string& error) {
    std::vector<ArchiveSource> sources;
    for (const std::string& path : paths)
        sources.push_back({path, path});
    return openSources(sources, error);
}

bool ResourceManager::openSources(const std::vector<ArchiveSource>& sources, std::string& error) {
    clear();
    if (sources.size() > size_t(kMaxArchives)) {
        error = std::to_string(sources.size()) + " archives are named; the resource store opens at most " +
                std::to_string(kMaxArchives);
        return false;
    }
    std::vector<size_t> runEnds; // where each archive's rows end in the table
    m_entries.reserve(kMaxEntries);
    for (size_t block = 0; block < sources.size(); ++block) {
        const std::string label = archiveLabel(sources[block].label, block);
        BlockArchive archive;
        std::string fault;
        if (!archive.open(sources[block].path, fault)) {
            error = label + ": " + fault;
            clear();
            return false;
        }
        const std::vector<DirectoryRecord>& records = archive.records();
        // Data is read through the archive that an entry names, so an entry that names another block
        // would be read from the wrong file.
        for (size_t i = 0; i < records.size(); ++i) {
            if (records[i].block != int32_t(block)) {
                error = label + ": entry " + std::to_string(i) + " (" + std::string(records[i].nameView()) +
                        ") belongs to block " + std::to_string(records[i].block) + ", not to block " +
                        std::to_string(block);
                clear();
                return false;
            }
        }
        if (m_entries.size() + records.size() > size_t(kMaxEntries)) {
            error = label + ": with it the archives hold " +
                    std::to_string(m_entries.size() + records.size()) + " entries, more than the " +
                    std::to_string(kMaxEntries) + " the resource table holds";
            clear();
            return false;
        }
        for (const DirectoryRecord& record : records)
            m_entries.push_back({record, nullptr, nullptr});
        runEnds.push_back(m_entries.size());
        m_archives[block] = archive.takeFd();
    }
    sortEntries(runEnds);
    buildIndex();
    LogVerbose("opened %zu archives with %zu resources", sources.size(), m_entries.size());
    return true;
}

void ResourceManager::sortEntries(const std::vector<size_t>& runEnds) {
    // Each name folded to lower case in a zero-filled field of its own: comparing two fields byte by
    // byte then orders the names as CompareNoCase does, and is far cheaper than folding at every
    // comparison.
    const size_t count = m_entries.size();
    std::vector<char> folded(count * kArchiveNameBytes, 0);
    for (size_t i = 0; i < count; ++i) {
        const std::string_view name = m_entries[i].record.nameView();
        char* field = folded.data() + i * kArchiveNameBytes;
        for (size_t c = 0; c < name.size(); ++c)
            field[c] = char(FoldCase(static_cast<unsigned char>(name[c])));
    }
    auto less = [&folded](uint32_t a, uint32_t b) {
        return std::memcmp(folded.data() + size_t(a) * kArchiveNameBytes,
                           folded.data() + size_t(b) * kArchiveNameBytes, kArchiveNameBytes) < 0;
    };

    // The rows of each archive form a run, appended block by block, and an archive's directory is
    // normally sorted already: sort a run only when it is not, then merge the runs in block order.
    // Both steps are stable, so among equal names the lower block, and within a block the earlier
    // entry, comes first; find() returns the first.
    std::vector<uint32_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = uint32_t(i);
    size_t runStart = 0;
    for (size_t runEnd : runEnds) {
        auto first = order.begin() + std::ptrdiff_t(runStart);
        auto last = order.begin() + std::ptrdiff_t(runEnd);
        if (!std::is_sorted(first, last, less))
            std::stable_sort(first, last, less);
        std::inplace_merge(order.begin(), first, last, less);
        runStart = runEnd;
    }

    // Row i takes the row order[i], moved in place along the cycles of the permutation.
    std::vector<bool> placed(count, false);
    for (size_t start = 0; start < count; ++start) {
        if (placed[start])
            continue;
        const ResourceEntry first = m_entries[start];
        size_t at = start;
        while (order[at] != start) {
            m_entries[at] = m_entries[order[at]];
            placed[at] = true;
            at = order[at];
        }
        m_entries[at] = first;
        placed[at] = true;
    }
}

namespace {

// FNV-1a over the name with ASCII letters folded, so that names equal without regard to case hash alike.
uint32_t hashNoCase(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (char c : name)
        hash = (hash ^ uint32_t(FoldCase(static_cast<unsigned char>(c)))) * 16777619u;
    return hash;
}

} // namespace

void ResourceManager::buildIndex() {
    size_t slots = 16;
    while (slots < m_entries.size() * 2)
        slots *= 2;
    m_index.assign(slots, -1);
    const size_t mask = slots - 1;
    // Rows go in in table order, so of equal names the first row (the lower block) keeps the slot, as
    // the sorted order has it.
    for (size_t row = 0; row < m_entries.size(); ++row) {
        const std::string_view name = m_entries[row].record.nameView();
        for (size_t slot = hashNoCase(name) & mask;; slot = (slot + 1) & mask) {
            const int32_t taken = m_index[slot];
            if (taken < 0) {
                m_index[slot] = int32_t(row);
                break;
            }
            if (CompareNoCase(m_entries[size_t(taken)].record.nameView(), name) == 0)
                break;
        }
    }
}

int32_t ResourceManager::find(std::string_view name) const {
    if (m_index.empty())
        return -1;
    const size_t mask = m_index.size() - 1;
    for (size_t slot = hashNoCase(name) & mask;; slot = (slot + 1) & mask) {
        const int32_t row = m_index[slot];
        if (row < 0)
            return -1;
        if (CompareNoCase(m_entries[size_t(row)].record.nameView(), name) == 0)
            return row;
    }
}

int32_t ResourceManager::findKnownKind(std::string_view name, ResourceKind& kind) const {
    kind = ClassifyName(name);
    return kind == ResourceKind::None ? -1 : find(name);
}

ArchiveEntry ResourceManager::archiveEntry(int32_t row) const {
    const DirectoryRecord& record = m_entries[size_t(row)].record;
    return ArchiveEntry(m_archives[size_t(record.block)], record.offset, record.size);
}

void* ResourceManager::loadRow(int32_t row, ResourceLoader loader, ResourceRelease release) {
    if (row < 0 || row >= entryCount())
        return nullptr;
    ResourceEntry& entry = m_entries[size_t(row)];
    if (!entry.cached && loader) {
        entry.release = release;
        entry.cached = loader(archiveEntry(row));
    }
    return entry.cached;
}

void* ResourceManager::Get(std::string_view name) {
    ResourceKind kind;
    int32_t row = findKnownKind(name, kind);
    if (row < 0)
        return nullptr;
    const KindHandlers& handlers = handlersOf(kind);
    return loadRow(row, handlers.load, handlers.release);
}

void ResourceManager::Release(std::string_view name) {
    ResourceKind kind;
    int32_t row = findKnownKind(name, kind);
    if (row < 0)
        return;
    ResourceEntry& entry = m_entries[size_t(row)];
    if (entry.cached)
        (entry.release ? entry.release : &FreeHeapBytes)(entry.cached);
    entry.cached = nullptr;
    entry.release = nullptr;
}

int32_t ResourceManager::GetSize(std::string_view name) const {
    ResourceKind kind;
    int32_t row = findKnownKind(name, kind);
    return row < 0 ? -1 : m_entries[size_t(row)].record.size;
}

bool ResourceManager::DecodeInto(std::string_view name, SDL_Surface* surface) {
    ResourceKind kind;
    int32_t row = findKnownKind(name, kind);
    if (row < 0 || kind != ResourceKind::Image || !g_pictureDecoder || !surface)
        return false;
    return g_pictureDecoder(archiveEntry(row), surface);
}

} // namespace qm
