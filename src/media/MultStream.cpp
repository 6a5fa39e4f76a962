/*
 * Reads an animation file lazily through its archive entry: readHeader takes the chunk count and
 * colour table, loadThrough reads chunks in file order because a chunk's offset is only known once
 * the one before it has been read, and indexRecords finds each chunk's records by stepping through
 * their length fields. find follows alias records across chunks and hands out FrameRef values that
 * hold a weak pointer and the load's serial, so they stop yielding a record once unload drops the
 * chunk. Counts stored in the file are clamped to what the bytes can hold, and the stored values
 * are kept so the fault queries can report the cut.
 */
#include "media/MultStream.h"

#include "media/TryAllocate.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace qm {

// One loaded chunk: bytes holds the chunk data after its length field, so every offset here is
// relative to bytes and the first record sits at 4, just past the record count.
struct LoadedChunk {
    uint64_t serial = 0;
    int32_t length = 0; // bytes of chunk data: the record count and the records
    std::unique_ptr<uint8_t[]> bytes;
    int32_t storedCount = 0;
    int32_t recordCount = 0; // storedCount cut to what the chunk can hold
    // Offsets of the records that can be reached by stepping from the first one; a record after a
    // broken one cannot be found.
    std::vector<int32_t> recordOffsets;
    MultFault brokenRecordFault = MultFault::None; // of record recordOffsets.size(), if below recordCount

    const FrameRecord* recordAt(int32_t offset) const {
        return reinterpret_cast<const FrameRecord*>(bytes.get() + offset);
    }
};

namespace {

// Starts at 1 so that no loaded chunk has serial 0, which FrameRef treats as empty; each load
// takes a new value, so a reloaded chunk never matches an older reference.
std::atomic<uint64_t> g_nextChunkSerial{1};

int32_t readInt32(const uint8_t* at) {
    int32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Finds the records of a freshly read chunk by stepping through their lengths.
void indexRecords(LoadedChunk& chunk) {
    // loadThrough rejects chunks shorter than 4 bytes, so the record count can always be read.
    chunk.storedCount = readInt32(chunk.bytes.get());
    // Each record needs at least kMinLength bytes, so the count is cut to what fits: if kMinLength
    // is 72, a 150-byte chunk holds at most (150 - 4) / 72 = 2 records, a stored 5 becomes 2, and
    // a negative count becomes 0.
    chunk.recordCount = std::clamp(chunk.storedCount, 0, (chunk.length - 4) / FrameRecord::kMinLength);
    chunk.recordOffsets.reserve(size_t(chunk.recordCount));
    int32_t at = 4;
    for (int32_t i = 0; i < chunk.recordCount; ++i) {
        // Enough bytes must remain for a record's fixed fields before its length can be read from
        // them.
        if (chunk.length - at < FrameRecord::kMinLength) {
            chunk.brokenRecordFault = MultFault::RecordPastChunk;
            return;
        }
        const int32_t length = chunk.recordAt(at)->length();
        if (length < FrameRecord::kMinLength) {
            chunk.brokenRecordFault = MultFault::RecordTooShort;
            return;
        }
        // Stopping here leaves recordOffsets shorter than recordCount; find reports
        // brokenRecordFault for every index from this one on.
        if (length > chunk.length - at) {
            chunk.brokenRecordFault = MultFault::RecordPastChunk;
            return;
        }
        chunk.recordOffsets.push_back(at);
        at += length;
    }
}

} // namespace

const char* DescribeMultFault(MultFault fault) {
    switch (fault) {
    case MultFault::None:
        return "no fault";
    case MultFault::HeaderUnreadable:
        return "the header cannot be read";
    case MultFault::ChunkCountInvalid:
        return "the chunk count is negative or more than the file can hold";
    case MultFault::ChunkOutOfRange:
        return "no such chunk";
    case MultFault::ChunkTooShort:
        return "the chunk's length leaves no room for its record count";
    case MultFault::ChunkPastEntry:
        return "the chunk goes past the end of the file";
    case MultFault::ChunkUnreadable:
        return "the chunk cannot be read";
    case MultFault::RecordCountInvalid:
        return "the chunk's record count is negative or more than the chunk can hold";
    case MultFault::RecordOutOfRange:
        return "no such record";
    case MultFault::RecordTooShort:
        return "the record's length is below 72 bytes";
    case MultFault::RecordPastChunk:
        return "the record goes past the end of its chunk";
    case MultFault::AliasTooDeep:
        return "the alias chain loops or is longer than 8 steps";
    }
    return "unknown fault";
}

// The offset is relative to the chunk's bytes; lock fails once unload or the stream's end has
// dropped the chunk.
const FrameRecord* FrameRef::record() const {
    std::shared_ptr<const LoadedChunk> chunk = m_chunk.lock();
    return chunk ? chunk->recordAt(int32_t(m_offset)) : nullptr;
}

MultStream::MultStream(const ArchiveEntry& entry) : m_entry(entry) {}

MultStream::~MultStream() = default;

// After unload only the colour table is gone: the header is read again, but the chunk count and
// known offsets are kept because m_chunkCount is no longer -1.
bool MultStream::readHeader() {
    if (m_colours)
        return true;
    auto header = std::make_unique<uint8_t[]>(kHeaderBytes);
    if (!m_entry.readExact(0, header.get(), kHeaderBytes))
        return false;
    m_colours = std::make_unique<ColourTable>(header.get() + 4);
    if (m_chunkCount == -1) {
        // Every chunk takes at least its 4-byte length field, which bounds how many the entry can
        // hold.
        const int64_t mostChunks = (m_entry.size() - kHeaderBytes) / 4;
        m_storedChunkCount = readInt32(header.get());
        m_chunkCount = int32_t(std::clamp<int64_t>(m_storedChunkCount, 0, mostChunks));
        m_chunks.assign(size_t(m_chunkCount), nullptr);
        // One slot more than the chunks, so the end of the last chunk has a place; slot 0 is the
        // header's end and the rest stay 0 until the chunk before is read.
        m_chunkOffsets.assign(size_t(m_chunkCount) + 1, 0);
        m_chunkOffsets[0] = kHeaderBytes;
    }
    return true;
}

int32_t MultStream::chunkCount() {
    if (m_chunkCount == -1)
        readHeader();
    return m_chunkCount;
}

int32_t MultStream::storedChunkCount() {
    return chunkCount() < 0 ? -1 : m_storedChunkCount;
}

MultFault MultStream::headerFault() {
    if (chunkCount() < 0)
        return MultFault::HeaderUnreadable;
    return m_storedChunkCount == m_chunkCount ? MultFault::None : MultFault::ChunkCountInvalid;
}

const ColourTable* MultStream::colourTable() {
    return readHeader() ? m_colours.get() : nullptr;
}

MultFault MultStream::loadThrough(int32_t chunk) {
    if (!readHeader())
        return MultFault::HeaderUnreadable;
    // For example, with a stored count of 10 cut to 3, chunk 5 gives ChunkCountInvalid and chunk
    // 11 ChunkOutOfRange; with a stored count of -2 every chunk from 1 up gives ChunkCountInvalid.
    if (chunk < 1 || chunk > m_chunkCount) {
        // Missing because the stored count was cut: a chunk it promised, or any chunk of a negative
        // count.
        const bool becauseOfCount = chunk >= 1 && (m_storedChunkCount < 0 || chunk <= m_storedChunkCount);
        return becauseOfCount ? MultFault::ChunkCountInvalid : MultFault::ChunkOutOfRange;
    }
    if (m_chunks[size_t(chunk - 1)])
        return MultFault::None;
    // Chunk offsets are only known by reading the chunks before: start at the nearest known one.
    int32_t first = chunk;
    // Ends at the latest at chunk 1, whose offset is kHeaderBytes; after unload every offset is
    // still known, so only the asked-for chunk is read again.
    while (m_chunkOffsets[size_t(first - 1)] == 0)
        --first;
    for (int32_t k = first; k <= chunk; ++k) {
        // Chunks between the known offset and the target may already be loaded; they are kept as
        // they are.
        if (m_chunks[size_t(k - 1)])
            continue;
        const int64_t at = m_chunkOffsets[size_t(k - 1)];
        int32_t length = 0;
        // The length field itself must lie inside the entry before it is read.
        if (m_entry.size() - at < 4)
            return MultFault::ChunkPastEntry;
        if (!m_entry.readExact(at, &length, 4))
            return MultFault::ChunkUnreadable;
        if (length < 4)
            return MultFault::ChunkTooShort;
        // The chunk data must fit after its length field; on any failure here the chunks before
        // stay loaded and a later call retries from this one.
        if (length > m_entry.size() - at - 4)
            return MultFault::ChunkPastEntry;
        auto loaded = std::make_shared<LoadedChunk>();
        loaded->length = length;
        loaded->bytes = TryAllocateArray<uint8_t>(size_t(length));
        if (!loaded->bytes || !m_entry.readExact(at + 4, loaded->bytes.get(), length))
            return MultFault::ChunkUnreadable;
        loaded->serial = g_nextChunkSerial.fetch_add(1);
        indexRecords(*loaded);
        m_chunks[size_t(k - 1)] = std::move(loaded);
        // Makes the next chunk reachable; for the last chunk this fills the extra slot.
        m_chunkOffsets[size_t(k)] = at + 4 + length;
    }
    return MultFault::None;
}

int32_t MultStream::recordCount(int32_t chunk) {
    if (loadThrough(chunk) != MultFault::None)
        return -1;
    return m_chunks[size_t(chunk - 1)]->recordCount;
}

int32_t MultStream::storedRecordCount(int32_t chunk) {
    if (loadThrough(chunk) != MultFault::None)
        return -1;
    return m_chunks[size_t(chunk - 1)]->storedCount;
}

MultFault MultStream::chunkFault(int32_t chunk) {
    MultFault fault = loadThrough(chunk);
    if (fault != MultFault::None)
        return fault;
    const LoadedChunk& loaded = *m_chunks[size_t(chunk - 1)];
    return loaded.storedCount == loaded.recordCount ? MultFault::None : MultFault::RecordCountInvalid;
}

// Each pass resolves one place; step counts the aliases followed, so an alias met at step 8 ends
// the search with AliasTooDeep and a loop of aliases cannot run on.
RecordLookup MultStream::find(int32_t chunk, int32_t index) {
    for (int32_t step = 0;; ++step) {
        RecordLookup lookup;
        // Set anew on each pass so a fault names the chunk and record where it was met, not the
        // one first asked for.
        lookup.faultChunk = chunk;
        lookup.faultRecord = index;
        lookup.fault = loadThrough(chunk);
        if (lookup.fault != MultFault::None)
            return lookup;
        const std::shared_ptr<LoadedChunk>& loaded = m_chunks[size_t(chunk - 1)];
        if (index < 0 || index >= loaded->recordCount) {
            lookup.fault = MultFault::RecordOutOfRange;
            return lookup;
        }
        // The index is within the count but lies after a broken record, so its offset was never
        // found.
        if (size_t(index) >= loaded->recordOffsets.size()) {
            lookup.fault = loaded->brokenRecordFault;
            return lookup;
        }
        const int32_t offset = loaded->recordOffsets[size_t(index)];
        const FrameRecord* found = loaded->recordAt(offset);
        if (!found->isAlias()) {
            lookup.record = found;
            lookup.frame.m_chunk = loaded;
            lookup.frame.m_serial = loaded->serial;
            lookup.frame.m_offset = uint32_t(offset);
            return lookup;
        }
        if (step == kMaxAliasSteps) {
            lookup.fault = MultFault::AliasTooDeep;
            return lookup;
        }
        chunk = found->aliasChunk();
        index = found->aliasRecord();
    }
}

// The pointer points into the chunk's bytes and is only good until unload frees that chunk; a
// FrameRef from frame() can be checked again later.
const FrameRecord* MultStream::record(int32_t chunk, int32_t index) {
    return find(chunk, index).record;
}

FrameRef MultStream::frame(int32_t chunk, int32_t index) {
    return find(chunk, index).frame;
}

const FrameRecord* MultStream::storedRecord(int32_t chunk, int32_t index) {
    if (loadThrough(chunk) != MultFault::None)
        return nullptr;
    const LoadedChunk& loaded = *m_chunks[size_t(chunk - 1)];
    // Bounded by the indexed records, which never number more than recordCount; an alias is
    // returned as it is.
    if (index < 0 || size_t(index) >= loaded.recordOffsets.size())
        return nullptr;
    return loaded.recordAt(loaded.recordOffsets[size_t(index)]);
}

const PlacementValues* MultStream::placementValues(int32_t chunk, int32_t index) {
    const FrameRecord* stored = storedRecord(chunk, index);
    return stored ? &stored->placement() : nullptr;
}

bool MultStream::loadAll() {
    const int32_t count = chunkCount();
    if (count < 0)
        return false;
    for (int32_t k = 1; k <= count; ++k)
        if (loadThrough(k) != MultFault::None)
            return false;
    return true;
}

// Dropping the shared pointers expires every FrameRef into these chunks.
void MultStream::unload() {
    for (auto& chunk : m_chunks)
        chunk.reset();
    m_colours.reset();
}

// Returns 0 also while the header has not been read, since m_chunkCount is then -1.
int64_t MultStream::chunkOffset(int32_t chunk) const {
    if (chunk < 1 || chunk > m_chunkCount)
        return 0;
    const int64_t relative = m_chunkOffsets[size_t(chunk - 1)];
    return relative == 0 ? 0 : m_entry.offset() + relative;
}

bool MultStream::isChunkLoaded(int32_t chunk) const {
    return chunk >= 1 && chunk <= m_chunkCount && m_chunks[size_t(chunk - 1)] != nullptr;
}

MultStream* LoadMultStream(const ArchiveEntry& entry) {
    return new MultStream(entry);
}

void ReleaseMultStream(void* object) {
    delete static_cast<MultStream*>(object);
}

} // namespace qm
