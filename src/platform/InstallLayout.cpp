/*
 * Chooses the folder of the bundled demo game: the installed demo beside the running program when
 * that folder exists, else the build-tree path.
 */
#include "platform/InstallLayout.h"

#include <filesystem>

namespace qm {

std::string BundledGameFolderFor(const std::string& programPath, const std::string& installedDemo,
                                 const std::string& buildTreeDemo) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!programPath.empty()) {
        const fs::path installed = (fs::path(programPath).parent_path() / installedDemo).lexically_normal();
        if (fs::is_directory(installed, ec))
            return installed.string();
    }
    return buildTreeDemo;
}

std::string BundledGameFolder() {
    std::error_code ec;
    // /proc/self/exe links to the running program on Linux; when it cannot be read, the empty path
    // sends BundledGameFolderFor straight to the build-tree folder.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return BundledGameFolderFor(ec ? std::string() : program.string(), QM_INSTALLED_DEMO_DIR,
                                QM_DEFAULT_GAME_DIR);
}

} // namespace qm
