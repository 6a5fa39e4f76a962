#pragma once

// Helpers for the archive and subtitle tests: scratch folders, trees of files written from a readable
// list, and expected file bytes assembled field by field.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return m_path; }
    // `relative` below the folder, with '/' between parts.
    std::string operator/(std::string_view relative) const { return m_path + "/" + std::string(relative); }

private:
    std::string m_path;
};

struct TreeFile {
    std::string path; // below the tree's root, with '/'
    std::string bytes;
};

// Writes each file, creating the folders it needs.
void WriteTree(const std::string& root, const std::vector<TreeFile>& files);
void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// UTF-16LE bytes of a text; the text's characters are taken as code units.
std::string Utf16(std::u16string_view text);

// Little-endian file bytes, field by field.
class Bytes {
public:
    Bytes& u32(int64_t value);
    Bytes& u16(uint16_t value);
    Bytes& text(std::string_view text) {
        m_bytes += text;
        return *this;
    }
    // `text` in a field of `width` bytes, the rest zeros.
    Bytes& field(std::string_view text, size_t width);
    Bytes& zeros(size_t count) {
        m_bytes.append(count, '\0');
        return *this;
    }
    Bytes& utf16(std::u16string_view text) { return this->text(Utf16(text)); }
    // One 92-byte archive directory record.
    Bytes& record(std::string_view name, int32_t offset, int32_t size, int32_t block) {
        return field(name, 80).u32(offset).u32(size).u32(block);
    }

    const std::string& str() const { return m_bytes; }
    std::vector<uint8_t> vec() const { return std::vector<uint8_t>(m_bytes.begin(), m_bytes.end()); }

private:
    std::string m_bytes;
};

} // namespace qm::test
