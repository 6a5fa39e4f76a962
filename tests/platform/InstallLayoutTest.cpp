/*
 * Checks that BundledGameFolderFor resolves the relative demo path against the program's folder
 * and returns it only when that folder exists, and otherwise returns the build-tree fallback. An
 * empty program path also gives the fallback, and a found path comes back normalised, without
 * '..'.
 */
#include "platform/InstallLayout.h"

#include "media/ArchiveFixtures.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(InstallLayout, AnInstalledProgramFindsTheDemoBesideItself) {
    test::ScratchFolder prefix;
    std::filesystem::create_directories(prefix / "share/quillmark/demo");
    std::filesystem::create_directories(prefix / "bin");
    EXPECT_EQ(BundledGameFolderFor(prefix / "bin/quillmark", "../share/quillmark/demo", "/build/demo-game"),
              prefix / "share/quillmark/demo");
    // Here the lookup is prefix/../share/quillmark/demo, which does not exist.
    EXPECT_EQ(BundledGameFolderFor(prefix / "quillmark", "../share/quillmark/demo", "/build/demo-game"),
              "/build/demo-game")
        << "a program in its build tree has no installed demo beside it";
    EXPECT_EQ(BundledGameFolderFor("", "../share/quillmark/demo", "/build/demo-game"), "/build/demo-game");
}

} // namespace
} // namespace qm
