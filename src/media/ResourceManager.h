#pragma once

#include "media/BlockArchive.h"
#include "media/ResourceKind.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Surface;

namespace qm {

class ArchiveEntry;

// Decodes the bytes of one archive entry into a new object, or returns null when it cannot.
using ResourceLoader = void* (*)(const ArchiveEntry& entry);
// Frees an object made by a loader.
using ResourceRelease = void (*)(void* object);
// Decodes a picture entry into the caller's surface, which has the picture's size.
using SurfaceDecoder = bool (*)(const ArchiveEntry& entry, SDL_Surface* surface);

// Typed loaders and release functions (`Picture* LoadPicture(const ArchiveEntry&)`,
// `void ReleasePicture(Picture*)`) fit the store's untyped slots through these.
template <auto Load>
void* AsResourceLoader(const ArchiveEntry& entry) {
    return Load(entry);
}

template <class F>
struct ReleasedType;
template <class T>
struct ReleasedType<void (*)(T*)> {
    using Type = T;
};

template <auto Free>
void AsResourceRelease(void* object) {
    Free(static_cast<typename ReleasedType<decltype(Free)>::Type*>(object));
}

// One row of the store's table: the directory record as the archive stores it, and the decoded
// object while it is loaded.
struct ResourceEntry {
    DirectoryRecord record;
    void* cached = nullptr;            // owned by the store; null when not loaded
    ResourceRelease release = nullptr; // frees `cached`; null means it came from malloc
};

// Every resource of the game (pictures, animations, sounds, subtitles) is read through the one store,
// created at start-up. It keeps the block archives open for the life of the program, with their
// directories merged into one table sorted by name, and hands out decoded objects by name: the first
// request loads and keeps the object, later ones get the same object, until somebody releases it.
// There is no reference count: holders that share an object agree on who releases it.
//
// Names are compared without regard to case over their whole length; a name's kind follows from its
// extension (ResourceKind). Main thread only.
class ResourceManager {
public:
    static constexpr int32_t kMaxArchives = 20;
    static constexpr int32_t kMaxEntries = kMaxArchiveEntries;

    ResourceManager();
    // The runtime's store is never destroyed; tools and tests free every loaded object and close the
    // archives here.
    ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // What start-up does: the install settings Block0, Block1, ... (up to the first that is missing)
    // name the archives. Each archive file that does not exist is first built from the folder
    // "Resources\BlockN" (ArchiveBuilder.h); then all are opened, archive N as block N. False, with a
    // message naming the archive and the fault, when more than kMaxArchives are named, a build fails,
    // an archive cannot be opened or is damaged, or the archives hold more than kMaxEntries entries
    // together. The store is then empty.
    bool openInstalledArchives(std::string& error);

    // Opens the given archive files as blocks 0, 1, ... with the same checks (nothing is built).
    bool openArchives(const std::vector<std::string>& paths, std::string& error);

    // The decoded object of a resource, loaded on first request; null when the name has no '.', no
    // resource kind, is not in the table, or its loader yields nothing (the next Get tries again).
    // Subtitles give a SubtitleTable, sounds the entry's bytes (GetSize tells their length).
    void* Get(std::string_view name);

    // Frees the loaded object of a resource, if any; a later Get loads it again.
    void Release(std::string_view name);

    // The stored size of a resource in bytes, or -1 when the name is unknown.
    int32_t GetSize(std::string_view name) const;

    // Decodes a picture resource into the caller's surface without keeping anything. False (and
    // nothing done) when the name is unknown, is no picture, or cannot be decoded.
    bool DecodeInto(std::string_view name, SDL_Surface* surface);

    // The row of a name in the table, or -1.
    int32_t find(std::string_view name) const;

    // The object of a row, loading it with `loader` when the row has none and recording `release` as
    // the way to free it. A null loader loads nothing.
    void* loadRow(int32_t row, ResourceLoader loader, ResourceRelease release);

    int32_t entryCount() const { return int32_t(m_entries.size()); }
    const ResourceEntry& entry(int32_t row) const { return m_entries[size_t(row)]; }

    // The bytes of a row inside its archive.
    ArchiveEntry archiveEntry(int32_t row) const;

private:
    struct ArchiveSource {
        std::string label; // as the settings name it, for messages
        std::string path;  // on disk
    };

    bool openSources(const std::vector<ArchiveSource>& sources, std::string& error);
    void sortEntries(const std::vector<size_t>& runEnds);
    void buildIndex();
    int32_t findKnownKind(std::string_view name, ResourceKind& kind) const;
    void clear();

    std::array<int, kMaxArchives> m_archives; // descriptor of block N's archive, or -1
    std::vector<ResourceEntry> m_entries;     // sorted by name; at most kMaxEntries
    // Rows by the hash of their case-folded name, open addressing, -1 for an empty slot; a power of two
    // at least twice the rows. Names are looked up at every frame, and the table also holds the
    // game's thousands of entries: a hash and one comparison instead of a binary search of them.
    std::vector<int32_t> m_index;
};

} // namespace qm
