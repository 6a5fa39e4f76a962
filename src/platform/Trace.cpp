/*
 * Writes each trace record as one JSON object on one line. appendPrefix starts the line with the
 * current frame and tick count. scriptCall or engineCall then add the function name, the arguments
 * as a JSON array and their own fields. writeLine closes the object, writes it and flushes, so the
 * file holds every record written before the process stopped. AppendJson recurses through
 * TraceValue's variant, so nested lists become nested arrays.
 */
#include "platform/Trace.h"

#include "platform/FrameClock.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace qm {
namespace {

void appendString(std::string& out, std::string_view text) {
    out += '"';
    // Iterating as unsigned char keeps bytes of 0x80 and above positive, so they reach the Latin-1
    // branch and are not compared as negative values.
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else if (c < 0x80) {
                out += char(c);
            } else {
                // Latin-1 byte to UTF-8.
                out += char(0xC0 | (c >> 6));
                // Every byte here is 0x80-0xFF, so two UTF-8 bytes always suffice: 0xE9 gives 0xC3
                // (0xC0 | 3) and then 0xA9 (0x80 | 0x29).
                out += char(0x80 | (c & 0x3F));
            }
        }
    }
    out += '"';
}

void appendPrefix(std::string& line) {
    // This assigns rather than appends, so any earlier contents are replaced; the closing brace
    // comes from writeLine.
    line = "{\"frame\":";
    line += std::to_string(CurrentFrame);
    line += ",\"ticks\":";
    line += std::to_string(FrameTicks);
}

} // namespace

void TraceWriter::AppendJson(std::string& out, const TraceValue& value) {
    if (std::holds_alternative<TraceValue::Null>(value.value)) {
        out += "null";
    } else if (auto* i = std::get_if<int64_t>(&value.value)) {
        out += std::to_string(*i);
    } else if (auto* d = std::get_if<double>(&value.value)) {
        // JSON has no NaN or infinity, so they are written as null.
        if (!std::isfinite(*d)) {
            out += "null";
            return;
        }
        char buffer[32];
        // With no format argument, to_chars gives the shortest text that reads back as the same
        // double, which fits in the 32 bytes.
        auto result = std::to_chars(buffer, buffer + sizeof buffer, *d);
        std::string_view text(buffer, size_t(result.ptr - buffer));
        out += text;
        // A whole number such as 3.0 prints as "3" and gains ".0"; "1e+20" already contains an 'e'
        // and is left as it is.
        if (text.find_first_of(".eE") == std::string_view::npos)
            out += ".0"; // keep floats recognisable as floats
    } else if (auto* s = std::get_if<std::string>(&value.value)) {
        appendString(out, *s);
    } else if (auto* list = std::get_if<TraceValue::List>(&value.value)) {
        out += '[';
        for (size_t index = 0; index < list->size(); ++index) {
            if (index)
                out += ',';
            AppendJson(out, (*list)[index]);
        }
        out += ']';
    }
}

bool TraceWriter::open(const std::string& path, std::string& error) {
    // Opening again first closes any earlier file, so the writer holds at most one file.
    close();
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

void TraceWriter::close() {
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

void TraceWriter::writeLine(std::string& line) {
    line += "}\n";
    // Callers return early when m_file is null, so writeLine does not test it again.
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fflush(m_file);
}

void TraceWriter::scriptCall(std::string_view function, const std::vector<TraceValue>& args, bool missing,
                             bool raised) {
    if (!m_file)
        return;
    std::string line;
    appendPrefix(line);
    line += ",\"call\":";
    appendString(line, function);
    line += ",\"args\":";
    // The argument vector is wrapped in a List so that AppendJson writes it as one array.
    AppendJson(line, TraceValue(TraceValue::List(args)));
    // These flags are written only when true, so ordinary calls keep short lines.
    if (missing)
        line += ",\"missing\":true";
    if (raised)
        line += ",\"error\":true";
    writeLine(line);
}

void TraceWriter::engineCall(std::string_view function, const std::vector<TraceValue>& args,
                             const TraceValue& result) {
    if (!m_file)
        return;
    std::string line;
    appendPrefix(line);
    line += ",\"engine\":";
    appendString(line, function);
    line += ",\"args\":";
    AppendJson(line, TraceValue(TraceValue::List(args)));
    line += ",\"result\":";
    AppendJson(line, result);
    writeLine(line);
}

TraceWriter& Trace() {
    static TraceWriter* trace = new TraceWriter; // never torn down: script threads may still write
    return *trace;
}

} // namespace qm
