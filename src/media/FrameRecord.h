#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace qm {

// The two floats that end every frame record: where the picture sits relative to the animation's
// origin (for a walk frame, the first one is the step length in pixels).
class PlacementValues {
public:
    float x() const { return load(0); }
    float y() const { return load(4); }

private:
    float load(int at) const {
        float value;
        std::memcpy(&value, m_bytes + at, sizeof value);
        return value;
    }
    uint8_t m_bytes[8];
};
static_assert(sizeof(PlacementValues) == 8 && alignof(PlacementValues) == 1);

// One record of an animation chunk, read in place inside the loaded chunk (records follow each other
// at any byte offset, so every field is read bytewise). Layout, from the record's first byte:
//   0  48 bytes  name area: a NUL-terminated name, then a NUL-terminated decimal number
//   48  4        type: kAliasType marks an alias of another record; any other value is a picture
//   52  4        length R of the whole record in bytes (at least kMinLength)
//   56  4        picture: width in pixels (0: no picture); alias: chunk number of the real record
//   60  4        picture: height in pixels; alias: record number of the real record
//   64  R - 72   zlib stream of the picture's pixel codes
//   R-8 8        the placement values
// The 16 bytes from offset 48 are the frame descriptor. Only records that MultStream handed out have
// been checked to lie wholly inside their chunk.
class FrameRecord {
public:
    static constexpr int32_t kNameAreaBytes = 48;
    static constexpr int32_t kHeaderBytes = 64;
    static constexpr int32_t kMinLength = 72;
    static constexpr int32_t kAliasType = -13;

    // The name: the name area up to its first NUL (all 48 bytes when there is none).
    std::string_view name() const;
    // The text between the name's NUL and the next one (empty when there is none).
    std::string_view numberText() const;
    // The decimal number of numberText, read as C's atoi reads it (0 when there is no number; values
    // beyond 32 bits are clamped).
    int32_t number() const;

    int32_t type() const { return field(48); }
    bool isAlias() const { return type() == kAliasType; }
    int32_t length() const { return field(52); }
    int32_t width() const { return field(56); }
    int32_t height() const { return field(60); }
    int32_t aliasChunk() const { return field(56); }
    int32_t aliasRecord() const { return field(60); }

    const uint8_t* descriptor() const { return m_header + kNameAreaBytes; }
    std::span<const uint8_t> pixelStream() const {
        return {bytes() + kHeaderBytes, size_t(length() - kMinLength)};
    }
    const PlacementValues& placement() const {
        return *reinterpret_cast<const PlacementValues*>(bytes() + length() - 8);
    }

private:
    // The whole record, of which this object covers only the fixed fields: the pixel stream and the
    // placement values lie past m_header, so they are reached through the record's bytes, never by
    // indexing m_header beyond its end.
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this); }

    int32_t field(int at) const {
        int32_t value;
        std::memcpy(&value, m_header + at, sizeof value);
        return value;
    }
    uint8_t m_header[kHeaderBytes];
};
static_assert(sizeof(FrameRecord) == FrameRecord::kHeaderBytes && alignof(FrameRecord) == 1);

} // namespace qm
