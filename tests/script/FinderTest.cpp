#include "script/ScriptTestHost.h"

#include <filesystem>

#include <Python.h>
#include <gtest/gtest.h>

namespace qm::test {
namespace {

namespace fs = std::filesystem;

class FinderTest : public testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(scripts.takeErrors().empty()); }
    ScriptTestHost& scripts = ScriptTestHost::Get();
};

TEST_F(FinderTest, GameModulesAreFoundWhateverTheCaseOfTheirFileName) {
    const std::string mixed = UniqueModuleName("levelmixed");
    scripts.writeFile("LEVEL" + mixed.substr(5) + ".Py", "where = 'mixed case'\n");
    EXPECT_NE(scripts.host().ImportModule(mixed.c_str()), nullptr);
    EXPECT_EQ(scripts.repr(mixed, "where"), "'mixed case'");

    // When the exact name exists it wins over other spellings.
    const std::string exact = UniqueModuleName("levelexact");
    scripts.writeFile("LEVEL" + exact.substr(5) + ".PY", "where = 'upper'\n");
    scripts.writeFile(exact + ".py", "where = 'exact'\n");
    EXPECT_NE(scripts.host().ImportModule(exact.c_str()), nullptr);
    EXPECT_EQ(scripts.repr(exact, "where"), "'exact'");

    // The game folder does not hide the built-in modules, and no bytecode is written into it.
    scripts.writeFile("ENGINE.py", "raise RuntimeError('not the engine')\n");
    EXPECT_EQ(scripts.repr("quillmark_finder", "sys.meta_path[0].find_spec('engine') is None"), "True");
    EXPECT_FALSE(fs::exists(scripts.gameDir() / "__pycache__"));
}

TEST_F(FinderTest, AReloadReadsTheChangedSource) {
    const std::string level = UniqueModuleName("levelEdited");
    scripts.loadModule(level, "version = 1\n");
    scripts.writeFile(level + ".py", "version = 2\n");
    scripts.host().ReloadScriptModules();
    EXPECT_EQ(scripts.repr(level, "version"), "2");
}

TEST_F(FinderTest, LegacyModeUsesTheLegacyLoaderWhenTheBuildHasIt) {
    scripts.writeFile("legacyprobe.py", "x = 1\n");
    scripts.exec("quillmark_finder",
                 "import importlib.util\n"
                 "_has_legacy = importlib.util.find_spec('quillmark_legacy') is not None\n"
                 "_probe = GameModuleFinder(" +
                     scripts.repr("quillmark_finder", "'" + scripts.gameDir().string() + "'") +
                     ", 'legacy', '/nonexistent-cache')\n");
    const bool hasLegacy = scripts.repr("quillmark_finder", "_has_legacy") == "True";
    EXPECT_EQ(scripts.repr("quillmark_finder", "type(_probe.find_spec('legacyprobe').loader).__name__"),
              hasLegacy ? "'LegacyLoader'" : "'SourceFileLoader'");
    EXPECT_EQ(scripts.repr("quillmark_finder", "GameModuleFinder('.', 'python2')"),
              "<error: unknown script mode 'python2'>");
}

TEST_F(FinderTest, EmbeddedModulesAndPackagesAreImportableWithTheirSources) {
    EXPECT_EQ(scripts.repr("quillmark_finder", "__spec__.origin"),
              "'quillmark-embedded/quillmark_finder.py'");
    scripts.exec("quillmark_embedded",
                 "_test_importer = EmbeddedImporter({\n"
                 "    'qmtestpkg': (True, 'qmtestpkg/__init__.py', b'A = 1\\n'),\n"
                 "    'qmtestpkg.sub': (False, 'qmtestpkg/sub.py', b'from . import A\\nB = A + 1\\n"
                 "def fail():\\n    raise ValueError(A)\\n'),\n"
                 "})\n"
                 "sys.meta_path.insert(0, _test_importer)\n"
                 "try:\n"
                 "    import qmtestpkg.sub\n"
                 "    _b = qmtestpkg.sub.B\n"
                 "    import traceback\n"
                 "    try:\n"
                 "        qmtestpkg.sub.fail()\n"
                 "    except ValueError as error:\n"
                 "        _shown = traceback.format_tb(error.__traceback__)[-1]\n"
                 "finally:\n"
                 "    sys.meta_path.remove(_test_importer)\n");
    EXPECT_EQ(scripts.repr("quillmark_embedded", "_b"), "2");
    EXPECT_EQ(
        scripts.repr("quillmark_embedded", "_shown"),
        "'  File \"quillmark-embedded/qmtestpkg/sub.py\", line 4, in fail\\n    raise ValueError(A)\\n'");
}

} // namespace
} // namespace qm::test
