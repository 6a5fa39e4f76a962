/*
 * Moves saved-game fields as raw bytes in memory order through one FILE, reading or writing as the
 * object was set up. The first short transfer clears m_ok, and every later call then does nothing,
 * so callers can check ok once after a whole record.
 */
#include "world/RecordIo.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qm {

static_assert(std::endian::native == std::endian::little, "saved records are written in memory order");

bool RecordIo::transfer(void* data, size_t length) {
    if (!m_ok)
        return false;
    size_t done = reading() ? std::fread(data, 1, length, m_file) : std::fwrite(data, 1, length, m_file);
    if (done != length)
        m_ok = false;
    return m_ok;
}

void RecordIo::i32(int32_t& value) {
    transfer(&value, sizeof value);
}

void RecordIo::f32(float& value) {
    transfer(&value, sizeof value);
}

void RecordIo::u8(uint8_t& value) {
    transfer(&value, sizeof value);
}

void RecordIo::bytes(uint8_t* data, size_t length) {
    transfer(data, length);
}

void RecordIo::text(char* field, size_t capacity) {
    if (!m_ok || capacity == 0)
        return;
    if (!reading()) {
        // The stored length counts the NUL: "abc" in a 20-byte field is written as 4, then the
        // three bytes, then a zero byte.
        int32_t length = int32_t(strnlen(field, capacity - 1)) + 1;
        char nul = '\0';
        i32(length);
        transfer(field, size_t(length - 1));
        transfer(&nul, 1);
        return;
    }
    int32_t length = 0;
    i32(length);
    if (!m_ok)
        return;
    // A negative or oversized length fails the read before any bytes are taken.
    if (length < 0 || length > kMaxTextLength) {
        m_ok = false;
        return;
    }
    // A longer text is cut to fit: length 12 into capacity 8 keeps 7 bytes and skips the other 5.
    const size_t kept = std::min(size_t(length), capacity - 1);
    if (!transfer(field, kept))
        return;
    field[kept] = '\0';
    if (size_t(length) > kept && std::fseek(m_file, long(size_t(length) - kept), SEEK_CUR) != 0)
        m_ok = false;
    // A text that carries its NUL earlier than its length says ends there.
    field[strnlen(field, kept)] = '\0';
}

} // namespace qm
