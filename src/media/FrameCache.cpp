/*
 * Keeps decompressed frame codes in one ring, indexed two ways: m_frames maps a frame's (chunk
 * serial, offset) to where its codes sit or to a rejection mark, and m_byStart maps each held
 * start back to its key so overwritten ranges can be forgotten. lookup decompresses at m_fill,
 * wraps to 0 when the room left is too small, and moves m_fill past the kept codes. DecodeAlone
 * applies the same checks in a thread-local room and touches no cache state.
 */
#include "media/FrameCache.h"

namespace qm {

FrameCache::FrameCache() : m_ring(std::make_unique<uint16_t[]>(kCapacityBytes / 2)) {}

void FrameCache::clear() {
    m_frames.clear();
    m_byStart.clear();
    m_fill = 0;
}

bool FrameCache::holds(const FrameRef& frame) const {
    auto found = m_frames.find(Key{frame.chunkSerial(), frame.offset()});
    return found != m_frames.end() && found->second.start != kRejected;
}

// Both maps are erased together to keep them in step; rejected keys are never in m_byStart, so no
// range forgets them.
void FrameCache::forgetStartingIn(size_t begin, size_t end) {
    auto it = m_byStart.lower_bound(begin);
    while (it != m_byStart.end() && it->first < end) {
        m_frames.erase(it->second);
        it = m_byStart.erase(it);
    }
}

std::span<const uint16_t> FrameCache::reject(const Key& key, FrameFault fault) {
    // A rejection goes only into m_frames, so it outlives every wrap and overwrite; only clear
    // drops it.
    m_frames[key] = Placement{kRejected, 0};
    m_lastFault = fault;
    return {};
}

std::span<const uint16_t> FrameCache::lookup(const FrameRef& frame) {
    const FrameRecord* record = frame.record();
    // A null record gives nothing and records nothing.
    if (!record)
        return {};
    const Key key{frame.chunkSerial(), frame.offset()};
    if (auto found = m_frames.find(key); found != m_frames.end()) {
        if (found->second.start == kRejected)
            return {};
        return {m_ring.get() + found->second.start / 2, found->second.length / 2};
    }
    if (record->width() < 0 || record->height() < 0)
        return reject(key, FrameFault::NegativeSize);
    // Pictureless frames are neither held nor rejected, and m_lastFault keeps its old value.
    if (record->width() == 0 || record->height() == 0)
        return {};

    auto* ring = reinterpret_cast<uint8_t*>(m_ring.get());
    size_t start = m_fill;
    InflateResult result = InflateFrameStream(record->pixelStream(), ring + start, kCapacityBytes - start);
    // Example: with m_fill at 990,000 and a frame of 20,000 bytes, the first try runs out of room;
    // the frames from 990,000 to the end are forgotten and the frame is decompressed again at 0.
    if (result.status == InflateStatus::NoRoom) {
        forgetStartingIn(start, kCapacityBytes);
        start = m_fill = 0;
        result = InflateFrameStream(record->pixelStream(), ring, kCapacityBytes);
    }
    // Whatever was written overwrote the frames that began there, whether the codes are kept or not.
    forgetStartingIn(start, start + result.bytesWritten);
    // Still no room in the whole ring: the frame's codes exceed kCapacityBytes.
    if (result.status == InflateStatus::NoRoom)
        return reject(key, FrameFault::LargerThanCache);
    if (result.status == InflateStatus::Damaged)
        return reject(key, FrameFault::DamagedStream);
    if (result.bytesWritten % 2 != 0)
        return reject(key, FrameFault::OddLength);
    // start is even, since m_fill is only ever 0 or a start plus an even length, so start / 2
    // indexes a whole unit.
    std::span<const uint16_t> codes{m_ring.get() + start / 2, result.bytesWritten / 2};
    size_t rowCodes = 0;
    const FrameFault fault = CheckPixelCodes(codes, record->width(), record->height(), &rowCodes);
    if (fault != FrameFault::None && fault != FrameFault::TrailingCodes)
        return reject(key, fault);
    // Codes after the last row paint nothing: the frame keeps its rows and gives back the rest.
    codes = codes.first(rowCodes);

    // Only the row codes advance m_fill, so any trailing codes are overwritten by the next frame.
    m_frames[key] = Placement{start, rowCodes * 2};
    m_byStart[start] = key;
    m_fill = start + rowCodes * 2;
    m_lastFault = FrameFault::None;
    return codes;
}

FrameFault FrameCache::DecodeAlone(const FrameRecord& record, std::vector<uint16_t>& codes) {
    codes.clear();
    if (record.width() < 0 || record.height() < 0)
        return FrameFault::NegativeSize;
    if (record.width() == 0 || record.height() == 0)
        return FrameFault::None;
    // A room of the ring's size, kept between calls: a tool that reads thousands of small frames
    // then copies each frame's codes, not a whole cleared ring.
    static thread_local std::unique_ptr<uint16_t[]> room(new uint16_t[kCapacityBytes / 2]);
    // No wrap here: the room is empty on each call, so NoRoom means the frame is larger than the
    // cache.
    InflateResult result =
        InflateFrameStream(record.pixelStream(), reinterpret_cast<uint8_t*>(room.get()), kCapacityBytes);
    FrameFault fault = FrameFault::None;
    if (result.status == InflateStatus::NoRoom)
        fault = FrameFault::LargerThanCache;
    else if (result.status == InflateStatus::Damaged)
        fault = FrameFault::DamagedStream;
    else if (result.bytesWritten % 2 != 0)
        fault = FrameFault::OddLength;
    if (fault != FrameFault::None)
        return fault;
    std::span<const uint16_t> decoded{room.get(), result.bytesWritten / 2};
    size_t rowCodes = 0;
    fault = CheckPixelCodes(decoded, record.width(), record.height(), &rowCodes);
    // Every other fault leaves codes empty, as cleared at the top.
    if (fault == FrameFault::None || fault == FrameFault::TrailingCodes)
        codes.assign(decoded.begin(), decoded.begin() + ptrdiff_t(rowCodes));
    return fault;
}

} // namespace qm
