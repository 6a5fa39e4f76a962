#pragma once

#include "media/FrameCodes.h"
#include "media/MultStream.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

namespace qm {

// Decompressed pixel codes of the frames drawn lately. Frames stay compressed in their chunks and are
// decompressed when drawn, into a ring of 1,000,000 bytes: each new frame goes at the fill position;
// when it does not fit the room left, the frames from the fill position to the end are forgotten and
// it goes at the start. Every frame whose codes began inside the bytes just written is forgotten, so
// the oldest frames give way as the ring turns. Owned by the display; its contents are disposable.
// Main thread only.
class FrameCache {
public:
    static constexpr size_t kCapacityBytes = 1'000'000;

    FrameCache();
    FrameCache(const FrameCache&) = delete;
    FrameCache& operator=(const FrameCache&) = delete;

    // The pixel codes of a frame, decompressed on first use; they stay valid until the next lookup or
    // clear. Empty (null data) when nothing is to be drawn: the frame has no picture (width or height
    // 0), its chunk is no longer loaded, or its pixels are rejected (a damaged stream, codes larger
    // than the cache, or codes that do not fill height rows of width pixels). A rejection is
    // remembered, so a bad frame is not decompressed again at every draw. Codes that go on after the
    // last row are no rejection: they are dropped and the frame's rows are drawn.
    std::span<const uint16_t> lookup(const FrameRef& frame);
    // Why the last lookup that decompressed gave nothing (None after a success).
    FrameFault lastFault() const { return m_lastFault; }

    // Forgets every frame.
    void clear();

    // Decompresses and checks a frame by the same rules as lookup, into `codes` instead of the ring
    // (for tools that read every frame). Frames without a picture give no codes and no fault; a fault
    // leaves no codes, except TrailingCodes, which leaves the codes of the rows (what lookup keeps).
    static FrameFault DecodeAlone(const FrameRecord& record, std::vector<uint16_t>& codes);

    // Whether the frame's codes are held now (rejected frames are not held).
    bool holds(const FrameRef& frame) const;
    size_t fillPosition() const { return m_fill; } // bytes
    size_t frameCount() const { return m_byStart.size(); }

private:
    struct Key {
        uint64_t serial;
        uint32_t offset;
        auto operator<=>(const Key&) const = default;
    };
    static constexpr size_t kRejected = SIZE_MAX;
    struct Placement {
        size_t start; // bytes into the ring, or kRejected
        size_t length;
    };

    // Forgets the frames whose codes begin in [begin, end).
    void forgetStartingIn(size_t begin, size_t end);
    std::span<const uint16_t> reject(const Key& key, FrameFault fault);

    // Units of 16 bits, so that every frame starts on a whole unit (all lengths kept are even).
    std::unique_ptr<uint16_t[]> m_ring;
    size_t m_fill = 0; // bytes
    std::map<Key, Placement> m_frames;
    std::map<size_t, Key> m_byStart;
    FrameFault m_lastFault = FrameFault::None;
};

} // namespace qm
