/*
 * Tests the qm-pack archive tool end to end as a separate process. qmPack runs the built binary
 * through the shell inside a scratch folder, with every argument single-quoted, and returns the
 * exit status with the text written to standard output and error. The tests build archives from
 * folder trees written by WriteTree, then list, verify and extract them. They also patch single
 * fields of a built archive to check the exact error text for each kind of damage, and check that
 * usage errors exit with 2 and other failures with 1.
 */
#include "media/ArchiveFixtures.h"

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::ScratchFolder;

// status stays -1 when the tool did not exit normally.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Wraps the argument in single quotes for the shell and writes each quote inside it as '\''
// (close, escaped quote, reopen), so it's becomes 'it'\''s'.
std::string quoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the built qm-pack with `args`, in `scratch`, collecting its output.
ToolRun qmPack(const ScratchFolder& scratch, const std::vector<std::string>& args) {
    // The cd makes relative names such as "Block2" and "b2.dat" resolve inside the scratch folder.
    std::string command =
        "cd " + quoted(scratch.path()) + " && " + quoted(std::string(QM_TOOLS_DIR) + "/qm-pack");
    for (const std::string& arg : args)
        command += " " + quoted(arg);
    // Output is captured in the hidden files .out and .err inside the scratch folder and read back
    // after the run.
    command += " >" + quoted(scratch / ".out") + " 2>" + quoted(scratch / ".err");
    int raw = std::system(command.c_str());
    ToolRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = test::ReadFile(scratch / ".out");
    run.err = test::ReadFile(scratch / ".err");
    return run;
}

// The tree holds a picture, a sound with its .art lip-sync file, a UTF-16 subtitles source that
// mixes CRLF and LF line ends, and a mult. The TIF text holds a zero byte, which is why its
// length, 11, is given explicitly.
void writeGameTree(const ScratchFolder& scratch, const std::string& folder) {
    test::WriteTree(scratch / folder, {
                                          {"BACK/room01.tif", std::string("II*\0picture", 11)},
                                          {"sound/hello.wav", "RIFF....WAVEdata"},
                                          {"sound/hello.art", std::string("\x1B\x01\x00\xFF\xFE", 5)},
                                          {"sound/subtitres.sub",
                                           test::Utf16(u"\xFEFF*hello\r\nHello!\r\n*bye\nSee you\nsoon\n")},
                                          {"ada/walk0.mult", "MULT"},
                                      });
}

TEST(QmPack, BuildListVerifyAndExtractBackToTheSameArchive) {
    ScratchFolder scratch;
    writeGameTree(scratch, "Block2");

    ToolRun built = qmPack(scratch, {"build", "Block2", "b2.dat"});
    ASSERT_EQ(built.status, 0) << built.err;
    // Five files give four entries: hello.art does not become an entry of its own.
    EXPECT_EQ(built.out, "b2.dat: 4 entries, block 2, 748 bytes\n");

    ToolRun listed = qmPack(scratch, {"list", "b2.dat"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    // Columns are size, block, type and name. Names use backslashes and upper-case extensions and
    // are sorted without regard to case: ada, BACK, sound. The WAV is 21 bytes, its own 16 plus
    // the 5 of hello.art appended.
    EXPECT_EQ(listed.out, "         4     2  MULT  ada\\walk0.MULT\n"
                          "        11     2  TIF   BACK\\room01.TIF\n"
                          "        21     2  WAV   sound\\hello.WAV\n"
                          "       308     2  SUB   sound\\subtitres.SUB\n");

    ToolRun verified = qmPack(scratch, {"verify", "b2.dat"});
    EXPECT_EQ(verified.status, 0) << verified.err;
    EXPECT_EQ(verified.out, "b2.dat: ok, 4 entries, block 2\n");
    EXPECT_EQ(verified.err, "");

    // Subtitles come back as an editable source and the lip-sync track as its own file, so that the
    // unpacked folder builds the same archive again.
    ToolRun extracted = qmPack(scratch, {"extract", "b2.dat", "-o", "out"});
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    EXPECT_EQ(extracted.err, "");
    EXPECT_EQ(test::ReadFile(scratch / "out/sound/hello.WAV"), "RIFF....WAVEdata");
    EXPECT_EQ(test::ReadFile(scratch / "out/sound/hello.art"), std::string("\x1B\x01\x00\xFF\xFE", 5));
    // The extracted source has CRLF at the end of every line, the LF lines included, and still
    // rebuilds to the same bytes.
    EXPECT_EQ(test::ReadFile(scratch / "out/sound/subtitres.SUB"),
              test::Utf16(u"\xFEFF*hello\r\nHello!\r\n*bye\r\nSee you\r\nsoon\r\n"));
    // --block 2 matches the block the first archive was built as, which the byte comparison needs.
    ASSERT_EQ(qmPack(scratch, {"build", "out", "again.dat", "--block", "2"}).status, 0);
    EXPECT_EQ(test::ReadFile(scratch / "again.dat"), test::ReadFile(scratch / "b2.dat"));

    // Only the entries named, found without regard to case.
    ToolRun one = qmPack(scratch, {"extract", "b2.dat", "back\\ROOM01.tif", "-o", "one"});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_TRUE(test::FileExists(scratch / "one/BACK/room01.TIF"));
    EXPECT_FALSE(test::FileExists(scratch / "one/sound"));
    ToolRun unknown = qmPack(scratch, {"extract", "b2.dat", "nothing.wav", "-o", "two"});
    EXPECT_EQ(unknown.status, 1);
    // A name that matches no entry fails the whole extract with status 1.
    EXPECT_EQ(unknown.err, "qm-pack: b2.dat: there is no entry named nothing.wav\n");
}

TEST(QmPack, VerifyExplainsEveryFault) {
    ScratchFolder scratch;
    test::WriteTree(scratch / "Block0", {{"a.wav", "AAAA"}, {"b.wav", "BB"}});
    ASSERT_EQ(qmPack(scratch, {"build", "Block0", "b0.dat"}).status, 0);
    const std::string good = test::ReadFile(scratch / "b0.dat");

    test::WriteFile(scratch / "text.dat", "not an archive\n");
    ToolRun text = qmPack(scratch, {"verify", "text.dat"});
    EXPECT_EQ(text.status, 1);
    // The first four bytes, "not ", read as a little-endian count give 0x20746F6E = 544501614
    // entries, far beyond the file's 15 bytes.
    EXPECT_EQ(text.err, "qm-pack: text.dat: the directory of 544501614 entries runs past the end of the file "
                        "(15 bytes)\n");

    // The last size cut by one: the data no longer reaches the end of the file.
    std::string resized = good;
    // These edits assume a 4-byte entry count, then 92 bytes per entry holding the name first, the
    // data offset at 80, the size at 84 and the block at 88. Byte 84 of entry 1 is the low byte of
    // "BB"'s size, and 2 becomes 1.
    resized[4 + 92 + 84] = 1;
    test::WriteFile(scratch / "resized.dat", resized);
    ToolRun layout = qmPack(scratch, {"verify", "resized.dat"});
    EXPECT_EQ(layout.status, 1);
    EXPECT_EQ(layout.err, "qm-pack: resized.dat: the data ends at 209 but the file has 210 bytes\n");

    // The second entry renamed to the first's name in upper case, and given to block 1.
    std::string twice = good;
    // Overwrites the 5-byte stored name b.WAV of entry 1 and sets its block byte to 1; verify must
    // report both faults rather than stop at the first.
    twice.replace(92 + 4, 5, "A.WAV");
    twice[92 + 4 + 88] = 1;
    test::WriteFile(scratch / "twice.dat", twice);
    ToolRun duplicate = qmPack(scratch, {"verify", "twice.dat"});
    EXPECT_EQ(duplicate.status, 1);
    EXPECT_NE(duplicate.err.find("entry 1 (A.WAV) names block 1 but the entries before it block 0"),
              std::string::npos)
        << duplicate.err;
    EXPECT_NE(duplicate.err.find("entry 1 (A.WAV) has the same name as entry 0 (a.WAV)"), std::string::npos)
        << duplicate.err;
}

// A name that extract refuses to write fails verify too, and a damaged subtitles table fails extract
// (after writing it as stored, with everything else).
TEST(QmPack, VerifyAndExtractAgreeOnWhatCannotBeUnpacked) {
    ScratchFolder scratch;
    test::WriteTree(scratch / "Block0",
                    {{"a.wav", "AAAA"}, {"sound/subtitres.sub", test::Utf16(u"*a\nx\n")}});
    ASSERT_EQ(qmPack(scratch, {"build", "Block0", "b0.dat"}).status, 0);
    const std::string good = test::ReadFile(scratch / "b0.dat");

    std::string climbing = good;
    // Entry 0's name starts right after the 4-byte count; its first 7 bytes become a path that
    // climbs two folders up.
    climbing.replace(4, 7, std::string("..\\..\\x", 7));
    test::WriteFile(scratch / "climbing.dat", climbing);
    ToolRun verified = qmPack(scratch, {"verify", "climbing.dat"});
    EXPECT_EQ(verified.status, 1);
    EXPECT_NE(verified.err.find("entry 0 (..\\..\\x) cannot be extracted"), std::string::npos)
        << verified.err;
    ToolRun refused = qmPack(scratch, {"extract", "climbing.dat", "-o", "climbed"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("the entry name ..\\..\\x would leave climbed"), std::string::npos)
        << refused.err;

    // The subtitles table (entry 1) told that it holds 1000 keys.
    std::string damaged = good;
    // Entry 1's data offset, from the low two bytes of its field at 80, which is enough while the
    // archive is this small.
    const size_t table = size_t(uint8_t(good[4 + 92 + 80])) | size_t(uint8_t(good[4 + 92 + 81])) << 8;
    // E8 03 00 00 is 1000 as a little-endian 32-bit value, written over the table's first field.
    damaged.replace(table, 4, std::string("\xE8\x03\0\0", 4));
    test::WriteFile(scratch / "damaged.dat", damaged);
    ToolRun extracted = qmPack(scratch, {"extract", "damaged.dat", "-o", "out"});
    EXPECT_EQ(extracted.status, 1);
    EXPECT_NE(extracted.err.find("sound\\subtitres.SUB: damaged subtitles"), std::string::npos)
        << extracted.err;
    // The other entries are still extracted, and the damaged table is written out as stored, its
    // first four bytes unchanged.
    EXPECT_EQ(test::ReadFile(scratch / "out/a.WAV"), "AAAA");
    EXPECT_EQ(test::ReadFile(scratch / "out/sound/subtitres.SUB").substr(0, 4),
              std::string("\xE8\x03\0\0", 4));
    EXPECT_EQ(qmPack(scratch, {"verify", "damaged.dat"}).status, 1);
}

TEST(QmPack, BuildWarnsAboutASubtitlesSourceThatEndsInABareStar) {
    ScratchFolder scratch;
    test::WriteTree(scratch / "Block0", {{"subtitres.sub", test::Utf16(u"*a\nx\n*")}});
    ToolRun built = qmPack(scratch, {"build", "Block0", "b0.dat"});
    EXPECT_EQ(built.status, 0) << built.err;
    EXPECT_NE(built.err.find("qm-pack: warning: "), std::string::npos) << built.err;
    EXPECT_NE(built.err.find("subtitres.sub: line 3: the file ends with a '*' that starts no key"),
              std::string::npos)
        << built.err;
}

TEST(QmPack, VerifyWarnsAboutANameInTwoBlocks) {
    ScratchFolder scratch;
    test::WriteTree(scratch / "Block0", {{"same.wav", "0"}});
    // SAME.wav in block 1 matches same.wav in block 0 without regard to case; verify only warns
    // and exits 0.
    test::WriteTree(scratch / "Block1", {{"SAME.wav", "1"}, {"other.wav", "1"}});
    ASSERT_EQ(qmPack(scratch, {"build", "Block0", "b0.dat"}).status, 0);
    ASSERT_EQ(qmPack(scratch, {"build", "Block1", "b1.dat"}).status, 0);
    ToolRun run = qmPack(scratch, {"verify", "b0.dat", "b1.dat"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err,
              "qm-pack: warning: SAME.WAV is in both b0.dat (block 0) and b1.dat (block 1); the game "
              "uses the one of the lower block\n");
}

TEST(QmPack, VerifyChecksTheBlocksTheArchivesAreInstalledAs) {
    ScratchFolder scratch;
    test::WriteTree(scratch / "Block0", {{"zero.wav", "0"}});
    test::WriteTree(scratch / "Block1", {{"one.wav", "1"}});
    ASSERT_EQ(qmPack(scratch, {"build", "Block0", "b0.dat"}).status, 0);
    ASSERT_EQ(qmPack(scratch, {"build", "Block1", "b1.dat"}).status, 0);

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    // --block N installs the named archives as blocks N, N+1 and so on in the order they are
    // named, wherever the option stands. Only 0 to 19 are valid, so 19 makes the second archive
    // block 20. Every archive's fault is reported, each on its own line.
    const Case cases[] = {
        {{"verify", "--block", "0", "b0.dat", "b1.dat"},
         0,
         "b0.dat: ok, 1 entries, block 0\nb1.dat: ok, 1 entries, block 1\n",
         ""},
        // Built as block 0 but installed as Block1: the game would refuse to start.
        {{"verify", "b0.dat", "--block", "1"},
         1,
         "",
         "qm-pack: b0.dat: entry 0 (zero.WAV) belongs to block 0, not to block 1\n"},
        {{"verify", "--block", "0", "b1.dat", "b0.dat"},
         1,
         "",
         "qm-pack: b1.dat: entry 0 (one.WAV) belongs to block 1, not to block 0\n"
         "qm-pack: b0.dat: entry 0 (zero.WAV) belongs to block 0, not to block 1\n"},
        {{"verify", "--block", "19", "b0.dat", "b1.dat"},
         1,
         "",
         "qm-pack: b0.dat: entry 0 (zero.WAV) belongs to block 0, not to block 19\n"
         "qm-pack: b1.dat: it would be block 20; the game opens blocks 0 to 19\n"},
    };
    for (const Case& c : cases) {
        ToolRun run = qmPack(scratch, c.args);
        EXPECT_EQ(run.status, c.status) << c.args[1];
        EXPECT_EQ(run.out, c.out) << c.args[1];
        EXPECT_EQ(run.err, c.err) << c.args[1];
    }
}

TEST(QmPack, UsageErrorsExitWithStatus2) {
    ScratchFolder scratch;
    // Block numbers 20 and -1 are out of range, --block needs a value, and unknown commands and
    // options are usage errors.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"unpack", "x.dat"},
        {"build", "only-one"},
        {"build", "a", "b", "--block", "20"},
        {"build", "a", "b", "--fast"},
        {"list"},
        {"extract", "x.dat"},
        {"verify"},
        {"verify", "b0.dat", "--block"},
        {"verify", "b0.dat", "--block", "-1"},
    };
    for (const auto& args : cases) {
        ToolRun run = qmPack(scratch, args);
        EXPECT_EQ(run.status, 2) << (args.empty() ? "(nothing)" : args[0]);
        EXPECT_NE(run.err.find("Usage: qm-pack"), std::string::npos);
    }
    ToolRun help = qmPack(scratch, {"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 tests that the output starts with the usage text; --help writes to
    // standard output and exits 0, while usage errors write to standard error and exit 2.
    EXPECT_EQ(help.out.rfind("Usage: qm-pack", 0), 0u);

    ToolRun failed = qmPack(scratch, {"build", "nothing", "x.dat"});
    EXPECT_EQ(failed.status, 1);
    // A missing source folder is an ordinary failure, status 1, not a usage error.
    EXPECT_EQ(failed.err, "qm-pack: cannot build x.dat: nothing: there is no such folder to build from\n");
}

} // namespace
} // namespace qm
