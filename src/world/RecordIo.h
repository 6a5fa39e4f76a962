#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace qm {

enum class RecordDirection { Write, Read };

// Writes or reads the fields of a saved record, in the one order that a class lists them: each class
// has a single field list that calls these in order, so saving and loading cannot drift apart. All
// integers and floats are little-endian; a text is its length including the NUL (32-bit), then its
// bytes and the NUL. After the first failure (a short read, a write error, a damaged length) every
// further field is left alone and ok() stays false.
class RecordIo {
public:
    // Longest counted text accepted when reading; anything longer means the file is damaged.
    static constexpr int32_t kMaxTextLength = 1 << 20;

    RecordIo(std::FILE* file, RecordDirection direction) : m_file(file), m_direction(direction) {}

    bool reading() const { return m_direction == RecordDirection::Read; }
    bool ok() const { return m_ok; }

    void i32(int32_t& value);
    void f32(float& value);
    void u8(uint8_t& value);
    void bytes(uint8_t* data, size_t length);
    // A NUL-terminated text in a fixed field of `capacity` bytes. Read back, a text longer than the
    // field is cut to fit, as the field would have cut it when it was set.
    void text(char* field, size_t capacity);

    // Marks the record as unreadable (a value out of its range).
    void fail() { m_ok = false; }

private:
    bool transfer(void* data, size_t length);

    std::FILE* m_file;
    RecordDirection m_direction;
    bool m_ok = true;
};

} // namespace qm
