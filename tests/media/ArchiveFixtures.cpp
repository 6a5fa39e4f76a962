/*
 * Implements the scratch folders, the file helpers and the little-endian Bytes builder that the
 * archive tests use to lay out source trees and to spell out expected archive bytes.
 */
#include "media/ArchiveFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace qm::test {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "qm-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs the string's own writable buffer.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a scratch folder");
    m_path = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(m_path, ec);
}

void WriteFile(const std::string& path, std::string_view bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void WriteTree(const std::string& root, const std::vector<TreeFile>& files) {
    fs::create_directories(root);
    for (const TreeFile& file : files)
        WriteFile(root + "/" + file.path, file.bytes);
}

std::string ReadFile(const std::string& path) {
    std::string bytes;
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        char piece[65536];
        size_t got;
        while ((got = std::fread(piece, 1, sizeof piece, in)) > 0)
            bytes.append(piece, got);
        std::fclose(in);
    }
    return bytes;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

std::string Utf16(std::u16string_view text) {
    std::string out;
    for (char16_t unit : text) {
        // Low byte first, and no byte-order mark is added; a test that wants one puts U+FEFF in
        // its text.
        out += char(unit & 0xFF);
        out += char(unit >> 8);
    }
    return out;
}

Bytes& Bytes::u32(int64_t value) {
    for (int i = 0; i < 4; ++i)
        m_bytes += char((uint64_t(value) >> (8 * i)) & 0xFF);
    return *this;
}

Bytes& Bytes::u16(uint16_t value) {
    m_bytes += char(value & 0xFF);
    m_bytes += char(value >> 8);
    return *this;
}

Bytes& Bytes::field(std::string_view text, size_t width) {
    // Text longer than the field is cut to `width`, and text that fills it gets no terminating
    // zero.
    m_bytes += text.substr(0, width);
    if (text.size() < width)
        m_bytes.append(width - text.size(), '\0');
    return *this;
}

} // namespace qm::test
