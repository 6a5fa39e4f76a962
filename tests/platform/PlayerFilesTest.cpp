#include "platform/PlayerFiles.h"

#include "app/Options.h"
#include "support/MediaFixtures.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace qm {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    const std::vector<uint8_t> bytes = test::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

bool writeWhole(const std::string& path, const std::string& text, std::string& error) {
    return WriteWholeFile(
        path,
        [&text](std::FILE* file) { return std::fwrite(text.data(), 1, text.size(), file) == text.size(); },
        error);
}

// Sets an environment variable for the life of the object, then puts the old value back.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvironmentValue() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(PlayerFolders, ThePlayersFolderIsNamedAfterTheGameFolderUnderTheDataHome) {
    EnvironmentValue home("HOME", "/home/ann");
    const struct {
        const char* dataHome;
        const char* expected;
    } cases[] = {
        {"/data/ann", "/data/ann/quillmark/Lighthouse"},
        {nullptr, "/home/ann/.local/share/quillmark/Lighthouse"},
        {"", "/home/ann/.local/share/quillmark/Lighthouse"},
        {"relative/data", "/home/ann/.local/share/quillmark/Lighthouse"}, // a relative value is ignored
    };
    for (const auto& c : cases) {
        EnvironmentValue dataHome("XDG_DATA_HOME", c.dataHome);
        const PlayerFolders folders = DefaultPlayerFolders("/games/Lighthouse/");
        EXPECT_EQ(folders.gameFolder, "/games/Lighthouse/");
        EXPECT_EQ(folders.userFolder, c.expected) << (c.dataHome ? c.dataHome : "(unset)");
    }
}

// A game folder as the current folder, with the player's folder in the same scratch space.
class PlayerFilesTest : public testing::Test {
protected:
    PlayerFilesTest() {
        fs::create_directories(m_game);
        m_startFolder = fs::current_path();
        fs::current_path(m_game);
        SetPlayerFolders({m_game, m_user});
    }
    ~PlayerFilesTest() override {
        fs::permissions(m_game, fs::perms::owner_all);
        fs::current_path(m_startFolder);
        SetPlayerFolders(DefaultPlayerFolders(m_startFolder));
    }
    void makeGameFolderReadOnly() {
        fs::permissions(m_game, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    }
    std::string writePath(const std::string& name) {
        std::string error;
        std::string path = PlayerFileForWriting(name, error);
        EXPECT_TRUE(error.empty()) << error;
        return path;
    }

    test::TempDir m_root;
    const fs::path m_game = m_root / "Lighthouse";
    const fs::path m_user = m_root / "data" / "quillmark" / "Lighthouse";
    fs::path m_startFolder;
};

TEST_F(PlayerFilesTest, AWritableGameFolderKeepsTheFiles) {
    EXPECT_EQ(writePath("slot1.sav"), "slot1.sav");
    EXPECT_EQ(PlayerFileForReading("slot1.sav"), "slot1.sav");
    EXPECT_FALSE(fs::exists(m_user)) << "nothing is made in the player's folder";
    // An absolute name is used as it is.
    const std::string elsewhere = (m_root / "elsewhere.sav").string();
    EXPECT_EQ(writePath(elsewhere), elsewhere);
    EXPECT_EQ(PlayerFileForReading(elsewhere), elsewhere);
}

TEST_F(PlayerFilesTest, AReadOnlyGameFolderSendsTheFilesToThePlayersFolderWhichIsReadFirst) {
    writeText(m_game / "Shipped.sav", "shipped");
    makeGameFolderReadOnly();
    EXPECT_FALSE(IsWritableFolder(m_game)) << "read-only even for a user who could write it anyway";

    // Subfolders are made in the player's folder; names may use backslashes.
    const std::string path = writePath("saves\\Slot1.sav");
    EXPECT_EQ(path, (m_user / "saves" / "Slot1.sav").string());
    std::string error;
    ASSERT_TRUE(writeWhole(path, "mine", error)) << error;
    EXPECT_EQ(contents(PlayerFileForReading("SAVES\\slot1.SAV")), "mine")
        << "names in any case, as in the game";

    // A file only the game folder has is read from there, until the player's folder has its own.
    EXPECT_EQ(contents(PlayerFileForReading("shipped.sav")), "shipped");
    ASSERT_TRUE(writeWhole(writePath("shipped.sav"), "changed", error)) << error;
    EXPECT_EQ(contents(PlayerFileForReading("Shipped.sav")), "changed");
    EXPECT_EQ(contents(m_game / "Shipped.sav"), "shipped");

    // The player's copy stays the one written and read, also once the game folder is writable again.
    fs::permissions(m_game, fs::perms::owner_all);
    EXPECT_EQ(writePath("SHIPPED.sav"), (m_user / "shipped.sav").string());

    // The options follow the same rule.
    makeGameFolderReadOnly();
    Options options;
    ASSERT_TRUE(options.load());
    EXPECT_TRUE(fs::exists(m_user / "options.cfg"));
    EXPECT_FALSE(fs::exists(m_game / "options.cfg"));
}

TEST_F(PlayerFilesTest, WritableFolders) {
    writeText(m_game / "file", "x");
    EXPECT_TRUE(IsWritableFolder(m_game));
    EXPECT_FALSE(IsWritableFolder(m_game / "file"));
    EXPECT_FALSE(IsWritableFolder(m_game / "missing"));
    // A missing subfolder of the game folder sends the file to the player's folder, which makes it.
    EXPECT_EQ(writePath("saves/slot.sav"), (m_user / "saves" / "slot.sav").string());
    EXPECT_TRUE(fs::is_directory(m_user / "saves"));
}

TEST_F(PlayerFilesTest, AFileIsReplacedWholeOrNotAtAll) {
    const std::string path = (m_game / "slot.sav").string();
    std::string error;
    ASSERT_TRUE(writeWhole(path, "first", error));
    EXPECT_EQ(contents(path), "first");

    // A writer that fails half-way leaves the old file as it was, and no temporary file behind.
    EXPECT_FALSE(WriteWholeFile(
        path,
        [&error](std::FILE* file) {
            std::fputs("par", file);
            error = "the thumbnail could not be taken";
            return false;
        },
        error));
    EXPECT_EQ(error, "the thumbnail could not be taken");
    EXPECT_EQ(contents(path), "first");
    EXPECT_FALSE(fs::exists(path + ".new"));

    // A folder that does not exist: the reason is the system's.
    error.clear();
    EXPECT_FALSE(writeWhole((m_game / "none" / "slot.sav").string(), "x", error));
    EXPECT_EQ(error, std::strerror(ENOENT));
}

} // namespace
} // namespace qm
