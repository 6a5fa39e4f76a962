#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace qm {

// The files that the game writes for the player: saved games, "options.cfg", and the thumbnails that
// DoScreenshot reads back from saved games. The scripts name them relative to the game folder (the
// current folder). An installed game's folder is often not writable by the player, so such a file
// goes to the player's own folder instead:
//
//     $XDG_DATA_HOME/quillmark/<game folder name>/      (XDG_DATA_HOME defaults to ~/.local/share)
//
// Reading looks in the player's folder first, then in the game folder. Writing goes where the file
// would be read from: to the player's copy when there is one, else into the game folder when the
// folder it goes into is writable, else into the player's folder (its subfolders made as needed).
// Absolute names are used as they are. Names from the game may use backslashes and any case, as
// every data name does (ResolveGamePath), in both folders.
//
// A folder counts as writable when the process may write it and it has a write permission bit at
// all: a folder made read-only stays read-only to a user (root) who could write it anyway.
struct PlayerFolders {
    std::filesystem::path gameFolder; // absolute
    std::filesystem::path userFolder; // absolute; empty when the user has no home to hold it
};

// The folders of the game in `gameFolder` for this user, from the environment (XDG_DATA_HOME, HOME,
// then the password database).
PlayerFolders DefaultPlayerFolders(const std::filesystem::path& gameFolder);

// Start-up sets the folders once the game folder is the current folder; until then (and in tests that
// set none) they are DefaultPlayerFolders of the current folder, taken at the first use.
void SetPlayerFolders(const PlayerFolders& folders);
const PlayerFolders& CurrentPlayerFolders();

// The path to read the file `name` from: the player's copy if it exists, else the game folder's.
std::string PlayerFileForReading(std::string_view name);
// The path to write the file `name` to, by the rule above. Empty, with the reason in `error`, when it
// has to go to the player's folder and that folder cannot be made.
std::string PlayerFileForWriting(std::string_view name, std::string& error);

bool IsWritableFolder(const std::filesystem::path& folder);

// Writes a whole file so that it is either written completely or not changed at all: `write` fills a
// temporary file beside `path`, which is flushed to the disk and renamed over `path`. False, with the
// reason in `error` and the temporary file removed, when opening, writing or renaming fails (`write`
// returning false counts as a write failure; it may set `error` itself).
bool WriteWholeFile(const std::string& path, const std::function<bool(std::FILE*)>& write,
                    std::string& error);

} // namespace qm
