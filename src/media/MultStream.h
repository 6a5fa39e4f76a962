#pragma once

#include "media/ArchiveEntry.h"
#include "media/ColourTable.h"
#include "media/FrameRecord.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

// Why a record of an animation file cannot be reached.
enum class MultFault {
    None,
    HeaderUnreadable,   // the entry is shorter than the header, or cannot be read
    ChunkCountInvalid,  // the header's chunk count is negative or more than the entry can hold
    ChunkOutOfRange,    // the chunk number is not between 1 and the chunk count
    ChunkTooShort,      // a chunk's length leaves no room for its record count
    ChunkPastEntry,     // a chunk (or its length field) goes past the end of the entry
    ChunkUnreadable,    // the file could not deliver a chunk
    RecordCountInvalid, // a chunk's record count is negative or more than the chunk can hold
    RecordOutOfRange,   // the record number is not below the chunk's record count
    RecordTooShort,     // a record's length is below the 72 bytes of its fixed fields
    RecordPastChunk,    // a record goes past the end of its chunk
    AliasTooDeep,       // following aliases takes more than 8 steps (a chain that loops never ends)
};
const char* DescribeMultFault(MultFault fault);

struct LoadedChunk;

// A record of a loaded chunk, as the frame cache and the drawing code hold it. Each load of a chunk
// gets a serial number of its own, so a reference never matches a record of a later load, even one
// that lands at the same address; once its chunk is unloaded (or its stream released) the reference
// yields no record.
class FrameRef {
public:
    FrameRef() = default;
    // The record, or null once its chunk is gone (and for an empty reference).
    const FrameRecord* record() const;
    bool empty() const { return m_serial == 0; }
    uint64_t chunkSerial() const { return m_serial; }
    uint32_t offset() const { return m_offset; } // of the record inside its chunk
    bool operator==(const FrameRef& other) const {
        return m_serial == other.m_serial && m_offset == other.m_offset;
    }

private:
    friend class MultStream;
    std::weak_ptr<const LoadedChunk> m_chunk;
    uint64_t m_serial = 0;
    uint32_t m_offset = 0;
};

// The answer to a record query, with the reason when there is no record. The fault's place is where
// it was met, which is another record when an alias led there.
struct RecordLookup {
    const FrameRecord* record = nullptr;
    FrameRef frame;
    MultFault fault = MultFault::None;
    int32_t faultChunk = 0;
    int32_t faultRecord = 0;
};

// An animation file (a MULT resource), read lazily through its archive entry. Layout, all integers
// little-endian and signed 32-bit:
//   0      4      chunk count c
//   4      16380  the colour table
//   16384  rest   c chunks, one after the other: a byte length L, then L bytes holding a record count
//                 r and r frame records (FrameRecord).
// Chunks (the frames of the animation) are numbered from 1, records (the parts of a frame) from 0.
// Nothing is read until asked for; a chunk is read when it or a later one is first needed, chunks in
// file order, and stays until unload. Main thread only.
class MultStream {
public:
    static constexpr int32_t kHeaderBytes = 16384;
    static constexpr int32_t kMaxAliasSteps = 8;

    explicit MultStream(const ArchiveEntry& entry);
    ~MultStream();
    MultStream(const MultStream&) = delete;
    MultStream& operator=(const MultStream&) = delete;

    // Number of chunks (reads the header the first time); -1 when the header cannot be read. A count
    // that the entry could not possibly hold (every chunk takes at least 4 bytes) is cut to what it
    // could, and a negative one counts as 0.
    int32_t chunkCount();
    // The chunk count as the file stores it; -1 when the header cannot be read.
    int32_t storedChunkCount();
    // HeaderUnreadable, ChunkCountInvalid when the stored chunk count was cut, None otherwise.
    MultFault headerFault();
    // The colour table (reads the header if needed); null when the header cannot be read.
    const ColourTable* colourTable();

    // Number of records of chunk k (loads chunks up to k); -1 when k is out of range or the chunk
    // cannot be loaded. A count that the chunk could not hold is cut to what it could.
    int32_t recordCount(int32_t chunk);
    // Record n of chunk k with aliases followed; null when there is none (see find for why).
    const FrameRecord* record(int32_t chunk, int32_t index);
    // The same record as a reference for the frame cache; empty when there is none.
    FrameRef frame(int32_t chunk, int32_t index);
    // The same, with the fault when there is no record.
    RecordLookup find(int32_t chunk, int32_t index);
    // The placement values that end record n of chunk k itself (an alias's own); null when there is
    // no such record.
    const PlacementValues* placementValues(int32_t chunk, int32_t index);
    // Record n of chunk k itself, an alias not followed; null when there is no such record.
    const FrameRecord* storedRecord(int32_t chunk, int32_t index);

    // Loads every chunk; false when one of them cannot be loaded (the ones before it stay loaded).
    bool loadAll();
    // Frees every loaded chunk and the header. The chunk count and the chunk offsets found so far
    // stay, so a later query reads only what it needs again.
    void unload();

    // Absolute archive offset of chunk k's length field; 0 while not yet known.
    int64_t chunkOffset(int32_t chunk) const;
    bool isHeaderLoaded() const { return m_colours != nullptr; }
    bool isChunkLoaded(int32_t chunk) const;
    // Why chunk k cannot be loaded, or (once loaded) RecordCountInvalid when its record count as
    // stored was cut; None otherwise.
    MultFault chunkFault(int32_t chunk);
    // The record count as the file stores it; -1 when the chunk cannot be loaded.
    int32_t storedRecordCount(int32_t chunk);

    const ArchiveEntry& entry() const { return m_entry; }

private:
    bool readHeader();
    MultFault loadThrough(int32_t chunk);

    ArchiveEntry m_entry;
    int32_t m_chunkCount = -1;
    int32_t m_storedChunkCount = -1;
    std::unique_ptr<ColourTable> m_colours; // the header, while loaded
    std::vector<std::shared_ptr<LoadedChunk>> m_chunks;
    // Entry-relative offset of each chunk's length field, and one past the last chunk; 0 = not known.
    std::vector<int64_t> m_chunkOffsets;
};

// The loader of MULT resources: a stream that has read nothing yet.
MultStream* LoadMultStream(const ArchiveEntry& entry);
// The release routine that goes with it.
void ReleaseMultStream(void* object);

} // namespace qm
