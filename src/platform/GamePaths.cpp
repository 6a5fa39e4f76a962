/*
 * Maps names from the game's data onto paths of a case-sensitive POSIX file system.
 * ResolveGamePathIn first tries the name as written, with backslashes turned into slashes. Only
 * when that path does not exist does it walk the components one by one, listing each folder
 * (findNoCase) for a case-insensitive match of the missing component. ResolveGamePath and
 * ChangeWorkingFolder go through it with the current folder.
 */
#include "platform/GamePaths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qm {
namespace {

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool exists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link still counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

// Finds the entry of `folder` whose name equals `component` without regard to case.
bool findNoCase(const std::string& folder, const std::string& component, std::string& found) {
    // An empty folder stands for the current folder, as it does while a relative path is being
    // built.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    bool ok = false;
    while (dirent* entry = ::readdir(dir)) {
        // When several entries differ only in case, the first one that readdir returns is taken.
        if (EqualsNoCase(entry->d_name, component)) {
            found = entry->d_name;
            ok = true;
            break;
        }
    }
    ::closedir(dir);
    return ok;
}

} // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    }
    return true;
}

std::string ResolveGamePath(std::string_view name) {
    return ResolveGamePathIn("", name);
}

std::string ResolveGamePathIn(const std::string& folder, std::string_view name) {
    std::string path(name);
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    // The folder is a path of this system: it is taken as it is, only the name's components are
    // looked up without regard to case.
    std::string result;
    if (!folder.empty() && !path.empty() && path.front() != '/')
        result = folder + (folder.back() == '/' ? "" : "/");
    // Fast path: an empty name, or one that exists as written, needs no folder listings.
    if (path.empty() || exists(result + path))
        return result + path;

    std::vector<std::string> components;
    size_t start = 0;
    // An absolute name starts again from the root, dropping the folder prefix set above.
    if (path.front() == '/')
        result = "/";
    // Splits on slashes and drops empty components, so "a//b/" gives a and b; the trailing slash
    // is restored at the end.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > start)
            components.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }

    bool resolving = true;
    for (size_t i = 0; i < components.size(); ++i) {
        const std::string& component = components[i];
        std::string next = component;
        // "." and ".." are kept as written and never looked up; after a missing component the rest
        // is copied unchanged.
        if (resolving && component != "." && component != "..") {
            std::string candidate = result + component;
            if (!exists(candidate)) {
                std::string found;
                if (findNoCase(result, component, found))
                    next = found;
                else
                    resolving = false; // nothing below a missing folder can exist
            }
        }
        result += next;
        if (i + 1 < components.size())
            result += '/';
    }
    // A name that ended in a slash keeps it, so it still reads as a folder.
    if (path.back() == '/' && !result.empty() && result.back() != '/')
        result += '/';
    return result;
}

bool ChangeWorkingFolder(std::string_view name) {
    std::string path = ResolveGamePath(name);
    return ::chdir(path.c_str()) == 0;
}

} // namespace qm
