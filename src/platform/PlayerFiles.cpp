#include "platform/PlayerFiles.h"

#include "platform/GamePaths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace {

namespace fs = std::filesystem;

std::optional<PlayerFolders>& folders() {
    static std::optional<PlayerFolders> current;
    return current;
}

std::mutex& foldersLock() {
    static std::mutex lock;
    return lock;
}

fs::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return entry->pw_dir;
    return {};
}

bool isAbsoluteName(std::string_view name) {
    return !name.empty() && (name.front() == '/' || name.front() == '\\');
}

bool existsAt(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The folder that a path names its file in ("." for a bare name).
fs::path folderOf(const std::string& path) {
    fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

} // namespace

PlayerFolders DefaultPlayerFolders(const fs::path& gameFolder) {
    PlayerFolders result;
    std::error_code ec;
    result.gameFolder = fs::absolute(gameFolder, ec).lexically_normal();
    // Relative values of XDG_DATA_HOME are to be ignored, as if it were not set.
    fs::path dataHome;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        dataHome = xdg;
    else if (fs::path home = homeFolder(); !home.empty())
        dataHome = home / ".local" / "share";
    if (dataHome.empty())
        return result;
    fs::path name = result.gameFolder.filename();
    if (name.empty())
        name = result.gameFolder.parent_path().filename(); // a folder given with a trailing slash
    if (name.empty() || name == "." || name == "..")
        name = "game";
    result.userFolder = dataHome / "quillmark" / name;
    return result;
}

void SetPlayerFolders(const PlayerFolders& set) {
    std::lock_guard<std::mutex> guard(foldersLock());
    folders() = set;
}

const PlayerFolders& CurrentPlayerFolders() {
    // Saving runs on the script thread, loading on the main thread; the first use may be either.
    std::lock_guard<std::mutex> guard(foldersLock());
    if (!folders()) {
        std::error_code ec;
        folders() = DefaultPlayerFolders(fs::current_path(ec));
    }
    return *folders();
}

bool IsWritableFolder(const fs::path& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(folder.c_str(), W_OK) == 0;
}

std::string PlayerFileForReading(std::string_view name) {
    if (isAbsoluteName(name))
        return ResolveGamePath(name);
    const PlayerFolders& where = CurrentPlayerFolders();
    if (!where.userFolder.empty()) {
        std::string own = ResolveGamePathIn(where.userFolder.string(), name);
        if (existsAt(own))
            return own;
    }
    return ResolveGamePath(name);
}

std::string PlayerFileForWriting(std::string_view name, std::string& error) {
    if (isAbsoluteName(name))
        return ResolveGamePath(name);
    const PlayerFolders& where = CurrentPlayerFolders();
    std::string own;
    if (!where.userFolder.empty()) {
        own = ResolveGamePathIn(where.userFolder.string(), name);
        if (existsAt(own))
            return own;
    }
    std::string inGame = ResolveGamePath(name);
    if (IsWritableFolder(folderOf(inGame)))
        return inGame;
    if (own.empty()) {
        error = "the game folder is not writable and there is no home folder to write into instead";
        return {};
    }
    std::error_code ec;
    fs::create_directories(folderOf(own), ec);
    if (ec) {
        error = "the game folder is not writable, and " + folderOf(own).string() +
                " cannot be made: " + ec.message();
        return {};
    }
    return own;
}

bool WriteWholeFile(const std::string& path, const std::function<bool(std::FILE*)>& write,
                    std::string& error) {
    // The temporary file lies in the same folder, so that the rename replaces the old file in one step.
    const std::string temporary = path + ".new";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    errno = 0;
    bool ok = write(file);
    int failure = errno;
    // The data must be on the disk before the name points at it: a crash after the rename must not
    // leave an empty file where the old one was.
    if (ok && (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0)) {
        ok = false;
        failure = errno;
    }
    if (std::ferror(file) && ok) {
        ok = false;
        failure = errno;
    }
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        if (error.empty())
            error = failure ? std::strerror(failure) : "the file could not be written";
        std::remove(temporary.c_str());
    }
    return ok;
}

} // namespace qm
