#pragma once

#include <string>
#include <string_view>

namespace qm {

// Names that come from the game's data (archive paths, resource folders, movie files, the icon, the
// font, script modules) were written on a file system that ignores case and separates folders with
// backslashes. ResolveGamePath turns such a name into a path for this system: backslashes become
// slashes, and when the exact path does not exist each missing component is looked up in its folder
// without regard to (ASCII) case. Components that match nothing are kept as written, so the result
// is also the right path for creating a new file.
std::string ResolveGamePath(std::string_view name);
// The same for a name relative to `folder` (a path of this system, used as it is) instead of the
// current folder; an absolute name ignores the folder.
std::string ResolveGamePathIn(const std::string& folder, std::string_view name);

// Case-insensitive (ASCII) comparison of two names, as the game's data expects.
bool EqualsNoCase(std::string_view a, std::string_view b);

// Changes the current folder; a name from the game is resolved first. Returns false on failure.
bool ChangeWorkingFolder(std::string_view name);

} // namespace qm
