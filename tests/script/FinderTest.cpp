/*
 * Tests the finder that imports game modules from the game folder. It covers case-insensitive file
 * names where the exact name wins, built-in modules not being shadowed, no bytecode written,
 * reloads that re-read changed source, the legacy loader and its translation cache identity, and
 * embedded modules that keep source paths in tracebacks. Some tests run Python directly in the
 * quillmark_finder and quillmark_embedded modules to reach GameModuleFinder and EmbeddedImporter.
 */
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
    // The first five characters are replaced with "LEVEL" and the suffix is ".Py", so the file
    // matches the module only when case is ignored.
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
    // The source file changed after the first import, and the reload must pick up version 2.
    scripts.host().ReloadScriptModules();
    EXPECT_EQ(scripts.repr(level, "version"), "2");
}

TEST_F(FinderTest, LegacyModeUsesTheLegacyLoaderAndCannotRunWithoutIt) {
    scripts.writeFile("legacyprobe.py", "x = 1\n");
    // The repr of the path gives a quoted Python literal with backslashes escaped, ready to splice
    // into the code below.
    const std::string gameDir = scripts.repr("quillmark_finder", "'" + scripts.gameDir().string() + "'");
    scripts.exec("quillmark_finder",
                 "_probe = GameModuleFinder(" + gameDir + ", 'legacy', '/nonexistent-cache')\n");
    EXPECT_EQ(scripts.repr("quillmark_finder", "type(_probe.find_spec('legacyprobe').loader).__name__"),
              "'LegacyLoader'");
    EXPECT_EQ(scripts.repr("quillmark_finder", "GameModuleFinder('.', 'python2')"),
              "<error: unknown script mode 'python2'>");
    // The translation cache key names the fissix release that the program's interpreter finds and
    // a digest of the embedded translation sources.
    scripts.exec("quillmark_finder", "import re, quillmark_legacy.cache\n"
                                     "_identity = quillmark_legacy.cache.translator_identity()\n");
    // The check confirms only the shape of the identity: three fields separated by NUL bytes.
    EXPECT_EQ(
        scripts.repr("quillmark_finder",
                     "re.fullmatch(rb'quillmark-legacy \\d+\\0fissix \\d+(\\.\\d+)+\\0sources [0-9a-f]{32}', "
                     "_identity) is not None"),
        "True");

    // A program without the legacy package refuses legacy mode instead of loading Python 2 scripts
    // as Python 3 source; the error ends start-up like any other failure to set up the scripts.
    const std::string withoutPackage = "_saved = sys.modules['quillmark_legacy']\n"
                                       "sys.modules['quillmark_legacy'] = None\n"
                                       "try:\n"
                                       "    GameModuleFinder(" +
                                       gameDir +
                                       ", 'legacy')\n"
                                       "except ImportError as error:\n"
                                       "    _refused = str(error)\n"
                                       "finally:\n"
                                       "    sys.modules['quillmark_legacy'] = _saved\n";
    // A None entry in sys.modules makes importing that name raise ImportError. The finally clause
    // restores the saved module so later tests can still load legacy scripts.
    scripts.exec("quillmark_finder", withoutPackage);
    EXPECT_NE(scripts.repr("quillmark_finder", "_refused")
                  .find("the legacy script loader (quillmark_legacy) is not"),
              std::string::npos);
}

TEST_F(FinderTest, EmbeddedModulesAndPackagesAreImportableWithTheirSources) {
    // Embedded modules report origins under "quillmark-embedded/", which is where the traceback
    // paths below come from.
    EXPECT_EQ(scripts.repr("quillmark_finder", "__spec__.origin"),
              "'quillmark-embedded/quillmark_finder.py'");
    // Each entry maps a module name to a package flag, a source path and the source bytes. The
    // importer goes first on sys.meta_path and is removed in finally, so the test package does not
    // outlive this code. The traceback line that shows "raise ValueError(A)" proves the embedded
    // source text can be read for tracebacks.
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
