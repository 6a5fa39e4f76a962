#pragma once

#include <string>

namespace qm {

// Where the program finds the demo game it plays when it is given no game folder. An installed
// program (`cmake --install`) finds it beside itself: the demo lies in <prefix>/share/quillmark/demo
// when the program is <prefix>/bin/quillmark, wherever the prefix was moved. A program run from its
// build tree finds the demo game that the build assembled there.
std::string BundledGameFolder();

// The same choice for a program at `programPath`: the installed demo when `installedDemo` (a path
// relative to the program's folder) is a folder, else `buildTreeDemo`.
std::string BundledGameFolderFor(const std::string& programPath, const std::string& installedDemo,
                                 const std::string& buildTreeDemo);

} // namespace qm
