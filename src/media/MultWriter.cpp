/*
 * Builds an animation file in memory in the layout MultStream reads: a 16384-byte header with the
 * chunk count and colour table, then each chunk as a length field, a record count and its records.
 * Each chunk's length is patched in once its records are appended; the first record that cannot be
 * written clears the bytes and leaves the reason in error.
 */
#include "media/MultWriter.h"

#include "media/FrameRecord.h"
#include "media/MultStream.h"

#include <cstring>

#include <zlib.h>

namespace qm {
namespace {

void putInt32(std::vector<uint8_t>& out, size_t at, int32_t value) {
    std::memcpy(out.data() + at, &value, 4);
}

void appendInt32(std::vector<uint8_t>& out, int32_t value) {
    out.resize(out.size() + 4);
    putInt32(out, out.size() - 4, value);
}

bool appendRecord(std::vector<uint8_t>& out, const MultRecordSource& source, std::string& error) {
    // A name alone may fill all 48 bytes; with a number, name, NUL and number must fit, so a
    // 40-byte name with an 8-byte number (49 bytes) fails.
    if (source.name.size() > size_t(FrameRecord::kNameAreaBytes) ||
        (!source.number.empty() &&
         source.name.size() + 1 + source.number.size() > size_t(FrameRecord::kNameAreaBytes))) {
        error = "the name \"" + source.name + "\" and number \"" + source.number + "\" do not fit 48 bytes";
        return false;
    }
    if (source.name.find('\0') != std::string::npos || source.number.find('\0') != std::string::npos) {
        error = "a name or number holds a NUL byte";
        return false;
    }
    std::vector<uint8_t> stream;
    // Aliases and pictures without codes get no stream, so their record is exactly kMinLength
    // bytes.
    if (!source.isAlias && !source.codes.empty()) {
        const auto* raw = reinterpret_cast<const Bytef*>(source.codes.data());
        // Codes are 16-bit, so their byte count is twice their number; the bytes go in as they lie
        // in memory.
        const uLong rawBytes = uLong(source.codes.size() * 2);
        // compressBound gives the worst-case size; the buffer is cut to the real size once
        // compress2 has reported it.
        uLongf packed = compressBound(rawBytes);
        stream.resize(packed);
        if (compress2(stream.data(), &packed, raw, rawBytes, Z_BEST_COMPRESSION) != Z_OK) {
            error = "cannot compress the pixels of \"" + source.name + "\"";
            return false;
        }
        stream.resize(packed);
    }

    const size_t start = out.size();
    const size_t length = size_t(FrameRecord::kMinLength) + stream.size();
    out.resize(start + length, 0);
    std::string area = source.name;
    // The number and its NUL only go in when the name leaves room; the zeros from resize supply
    // the final NUL, and the copy below clips the area to 48 bytes.
    if (area.size() < size_t(FrameRecord::kNameAreaBytes))
        area += '\0' + source.number;
    std::memcpy(out.data() + start, area.data(), std::min(area.size(), size_t(FrameRecord::kNameAreaBytes)));
    putInt32(out, start + 48, source.isAlias ? FrameRecord::kAliasType : source.type);
    putInt32(out, start + 52, int32_t(length));
    // An alias keeps its target's chunk and record numbers where a picture keeps its width and
    // height.
    putInt32(out, start + 56, source.isAlias ? source.aliasChunk : source.width);
    putInt32(out, start + 60, source.isAlias ? source.aliasRecord : source.height);
    if (!stream.empty())
        std::memcpy(out.data() + start + size_t(FrameRecord::kHeaderBytes), stream.data(), stream.size());
    // The two placement floats take the record's last 8 bytes, after any compressed stream.
    std::memcpy(out.data() + start + length - 8, source.placement.data(), 8);
    return true;
}

} // namespace

MultWriteResult WriteMult(const ColourTable& colours, const std::vector<MultChunkSource>& chunks) {
    MultWriteResult result;
    std::vector<uint8_t>& out = result.bytes;
    out.assign(size_t(MultStream::kHeaderBytes), 0);
    putInt32(out, 0, int32_t(chunks.size()));
    std::memcpy(out.data() + 4, colours.data(), size_t(ColourTable::kStoredBytes));

    for (const MultChunkSource& chunk : chunks) {
        const size_t lengthAt = out.size();
        result.chunkOffsets.push_back(lengthAt);
        result.recordOffsets.emplace_back();
        appendInt32(out, 0); // the chunk's length, filled in below
        appendInt32(out, int32_t(chunk.size()));
        for (const MultRecordSource& record : chunk) {
            result.recordOffsets.back().push_back(out.size());
            if (!appendRecord(out, record, result.error)) {
                // Only the bytes are cleared; the offsets already gathered stay in the result.
                out.clear();
                return result;
            }
        }
        // The length covers the record count and the records, not the length field itself.
        putInt32(out, lengthAt, int32_t(out.size() - lengthAt - 4));
    }
    return result;
}

} // namespace qm
