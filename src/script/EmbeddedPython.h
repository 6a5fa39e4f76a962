#pragma once

#include <cstddef>
#include <span>

namespace qm {

// One Python source file of the runtime itself (src/script/python), compiled into the program by the
// build so that nothing needs to lie beside the binary.
struct EmbeddedPythonSource {
    const char* module; // dotted module name: "quillmark_finder", "quillmark_legacy.fixers"
    bool isPackage;     // the file is a package's __init__.py
    const char* path;   // the file's path below src/script/python, shown in tracebacks
    const char* source; // the file's bytes, NUL-terminated
    size_t size;        // without the NUL
};

// Every embedded file, sorted by module name. Generated at build time (cmake/EmbedPython.py).
std::span<const EmbeddedPythonSource> EmbeddedPythonSources();

} // namespace qm
