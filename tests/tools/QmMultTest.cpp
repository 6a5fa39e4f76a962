/*
 * Tests the qm-mult tool as a separate process. runTool runs the built binary through the shell,
 * sends its standard output and error to files in the scratch folder, and returns them with the
 * exit status. Each test writes a file made by MakeMult into a temporary folder and runs the
 * check, export, build and info commands on it. The cases cover an export, build, export round
 * trip of pixels and of the frames.txt sidecar, damaged files, pixel codes after the last row, and
 * bad command lines and sidecars. readPng reads exported PNGs back as ARGB so they can be compared
 * with the colour table's values.
 */
#include "media/FrameCodes.h"
#include "support/MediaFixtures.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

namespace qm {
namespace {

using test::Alias;
using test::NoPicture;
using test::Picture;
using test::TempDir;

// status is the tool's exit code, or -1 when it did not exit normally or was not built.
struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// QM_MULT_TOOL is a path given by the build; without it every run reports status -1 and the reason
// in err, so each assertion on status 0 fails with that text.
ToolRun runTool(const TempDir& scratch, const std::string& arguments) {
#ifdef QM_MULT_TOOL
    const std::string out = (scratch / "stdout").string(), err = (scratch / "stderr").string();
    // std::system runs the line through the shell and returns a wait status, which WIFEXITED and
    // WEXITSTATUS decode into the exit code.
    const int raw =
        std::system((std::string(QM_MULT_TOOL) + " " + arguments + " >" + out + " 2>" + err).c_str());
    auto text = [](const std::string& path) {
        std::vector<uint8_t> bytes = test::ReadFileBytes(path);
        return std::string(bytes.begin(), bytes.end());
    };
    return ToolRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text(out), text(err)};
#else
    (void)scratch;
    (void)arguments;
    return ToolRun{-1, "", "the tool was not built"};
#endif
}

// The pixels of a PNG as ARGB.
std::vector<uint32_t> readPng(const std::string& path, int& width, int& height) {
    // A missing or unreadable PNG records a test failure and returns an empty vector, leaving
    // width and height as they were.
    SDL_Surface* loaded = IMG_Load(path.c_str());
    EXPECT_NE(loaded, nullptr) << path;
    if (!loaded)
        return {};
    // Converting to ARGB8888 makes every pixel one uint32_t with alpha in the top byte, the form
    // of the ColourTable values the tests compare against.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    width = argb->w;
    height = argb->h;
    std::vector<uint32_t> pixels;
    // Rows are copied one at a time because a row's pitch can be larger than width·4 bytes.
    for (int y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        pixels.insert(pixels.end(), row, row + width);
    }
    SDL_FreeSurface(argb);
    return pixels;
}

std::string readText(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes = test::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Colours that a careless round trip would lose: transparent pixels that are not black, a colour
// used in two frames, the transparent index.
ColourTable roundTripColours() {
    ColourTable colours;
    colours.setColour(0, 0xFF102030);
    colours.setColour(1, 0x00FF0000); // transparent, but red
    // Half-transparent white checks that partial alpha survives export and build.
    colours.setColour(2, 0x80FFFFFF);
    colours.setColour(3, 0xFF000000);
    return colours;
}

// The 20x2 picture's 40 codes are colour 0 for the first 20, 4095 for the next 17 and colour 2 for
// the last 3; the round-trip test expects the 4095 codes to export as the pixel value 0.
MultWriteResult roundTripFile() {
    std::vector<uint16_t> wide(40);
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = i < 20 ? 0 : i < 37 ? 4095 : 2;
    MultRecordSource typed = Picture("typed", "1", 2, 1, {3, 1});
    typed.type = 7;
    // Three chunks and five records. Chunk 1 holds a picture, an alias to chunk 3 record 0 whose
    // place is NaN and infinity, and the typed picture. Chunk 2 holds a record without a picture
    // whose place is 0.1 and the subnormal 3.0e-39f. Chunk 3 holds a 1x3 picture. The -0.0f, the
    // NaN, the subnormal and the quote and byte 0xE9 in a name all have to come back through the
    // sidecar text unchanged.
    return test::MakeMult(roundTripColours(),
                          {{Picture("body part", "007", 20, 2, wide, 1.25f, -0.0f),
                            Alias("quote\"and\xE9", "", 3, 0, std::nanf(""), INFINITY), typed},
                           {NoPicture("pause", "250", 0.1f, 3.0e-39f)},
                           {Picture("hat", "12", 1, 3, {2, 4095, 0}, -5.5f, 6.0f)}});
}

TEST(QmMult, ExportBuildExportGivesTheSamePixelsAndRecords) {
    TempDir dir;
    test::WriteFileBytes(dir / "walk.MULT", roundTripFile().bytes);

    ToolRun check = runTool(dir, "check " + (dir / "walk.MULT").string());
    ASSERT_EQ(check.status, 0) << check.err;
    EXPECT_NE(check.out.find("ok, 3 chunks, 5 records"), std::string::npos) << check.out;

    ToolRun first = runTool(dir, "export " + (dir / "walk.MULT").string() + " " + (dir / "first").string());
    ASSERT_EQ(first.status, 0) << first.err;
    int width = 0, height = 0;
    // Exported pictures are named by chunk number counted from 1 and record index counted from 0,
    // so chunk 1 record 0 is c0001-r000.png.
    std::vector<uint32_t> body = readPng((dir / "first" / "c0001-r000.png").string(), width, height);
    EXPECT_EQ(width, 20);
    EXPECT_EQ(height, 2);
    // 20 pixels of colour 0, then 17 of value 0 for the 4095 codes, then 3 of colour 2.
    std::vector<uint32_t> expected(20, 0xFF102030);
    expected.insert(expected.end(), 17, 0u);
    expected.insert(expected.end(), 3, 0x80FFFFFF);
    EXPECT_EQ(body, expected);
    std::vector<uint32_t> typed = readPng((dir / "first" / "c0001-r002.png").string(), width, height);
    // The typed picture's codes 3 and 1 give colour 3 and then colour 1, the transparent red kept
    // as it is.
    EXPECT_EQ(typed, (std::vector<uint32_t>{0xFF000000, 0x00FF0000}));

    ToolRun build = runTool(dir, "build " + (dir / "first").string() + " " + (dir / "rebuilt.MULT").string());
    ASSERT_EQ(build.status, 0) << build.err;
    ToolRun second =
        runTool(dir, "export " + (dir / "rebuilt.MULT").string() + " " + (dir / "second").string());
    ASSERT_EQ(second.status, 0) << second.err;

    const std::string sidecar = readText(dir / "first" / "frames.txt");
    std::string sameTitle = readText(dir / "second" / "frames.txt");
    // The two sidecars differ only in the source file name they record, so it is swapped before
    // comparing; 12 is the length of "rebuilt.MULT".
    sameTitle.replace(sameTitle.find("rebuilt.MULT"), 12, "walk.MULT");
    EXPECT_EQ(sameTitle, sidecar);
    // The PNGs of the three picture records: chunk 1 records 0 and 2, and chunk 3 record 0.
    for (const char* png : {"c0001-r000.png", "c0001-r002.png", "c0003-r000.png"}) {
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        EXPECT_EQ(readPng((dir / "first" / png).string(), w1, h1),
                  readPng((dir / "second" / png).string(), w2, h2))
            << png;
        EXPECT_EQ(w1, w2);
        EXPECT_EQ(h1, h2);
    }
    // What the sidecar says, in the form a game maker edits.
    EXPECT_NE(sidecar.find(
                  "0 picture \"body part\" \"007\" type 0 size 20 2 place 1.25 -0 file \"c0001-r000.png\""),
              std::string::npos)
        << sidecar;
    // The quote and the byte 0xE9 are escaped, and NaN is written with its bit pattern after
    // "nan:0x", so build can restore the exact value.
    EXPECT_NE(sidecar.find("1 alias \"quote\\\"and\\xE9\" \"\" target 3 0 place nan:0x"), std::string::npos)
        << sidecar;
    EXPECT_NE(sidecar.find("2 picture \"typed\" \"1\" type 7 size 2 1"), std::string::npos) << sidecar;
    // The subnormal is written in its short form 3e-39, and this record's line ends after its
    // place, with no file.
    EXPECT_NE(sidecar.find("0 picture \"pause\" \"250\" type 0 size 0 0 place 0.1 3e-39\n"),
              std::string::npos)
        << sidecar;

    ToolRun info = runTool(dir, "info " + (dir / "rebuilt.MULT").string());
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("3 chunks"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("alias \"quote\\\"and\\xE9\" \"\"  -> 3:0"), std::string::npos) << info.out;
}

TEST(QmMult, DamagedFilesFailCheckExportAndInfo) {
    TempDir dir;
    // Chunk 2's picture is 10 pixels wide with the single code 0xF000; check and export must both
    // fail with status 1 and name chunk 2 record 0.
    MultWriteResult mult =
        test::MakeMult(roundTripColours(),
                       {{Picture("fine", "", 1, 1, {0})}, {test::PictureCodes("bad", "", 10, 1, {0xF000})}});
    test::WriteFileBytes(dir / "bad.MULT", mult.bytes);
    // Only export takes an output folder, and command[0] tells the two commands apart.
    for (const char* command : {"check ", "export "}) {
        ToolRun run = runTool(dir, command + (dir / "bad.MULT").string() +
                                       (command[0] == 'e' ? " " + (dir / "out").string() : ""));
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_NE(run.err.find("chunk 2 record 0: a run of pixels crosses the end of a row"),
                  std::string::npos)
            << run.err;
    }

    // Damage in the structure: check names the first fault; info lists what it can read, shows the
    // damage where it meets it, and exits with status 1 too.
    MultWriteResult two = test::MakeMult(
        roundTripColours(), {{Picture("fine", "", 1, 1, {0})}, {Picture("next", "", 1, 1, {1})}});
    struct Damage {
        size_t at;
        int32_t value;
        const char* fault; // what check says
        const char* shown; // the line info shows
    };
    // Each case overwrites one 32-bit value: a field 52 bytes into the first record set to the
    // length 50, the chunk count at the start of the file set to -3, the field at chunk 2's start
    // set to 1 << 20 (1048576), and the record count 4 bytes into chunk 1 set to 9. fault is
    // check's text on standard error and shown is info's line on standard output.
    const Damage damages[] = {
        {two.recordOffsets[0][0] + 52, 50, "chunk 1 record 0: the record's length is below 72 bytes",
         "0  the record's length is below 72 bytes"},
        {0, -3, "chunk count -3: the chunk count is negative or more than the file can hold",
         "chunk count -3: the chunk count is negative or more than the file can hold"},
        {two.chunkOffsets[1], 1 << 20, "chunk 2: the chunk goes past the end of the file",
         "chunk 2: the chunk goes past the end of the file"},
        {two.chunkOffsets[0] + 4, 9,
         "chunk 1: the chunk's record count is negative or more than the chunk can hold",
         "record count 9: the chunk's record count is negative or more than the chunk can hold"},
    };
    for (const Damage& d : damages) {
        // Each case starts from the undamaged bytes, so the faults never combine.
        std::vector<uint8_t> bytes = two.bytes;
        test::PutInt32(bytes, d.at, d.value);
        test::WriteFileBytes(dir / "damaged.MULT", bytes);
        ToolRun check = runTool(dir, "check " + (dir / "damaged.MULT").string());
        EXPECT_EQ(check.status, 1) << d.fault;
        EXPECT_NE(check.err.find(d.fault), std::string::npos) << check.err;
        ToolRun info = runTool(dir, "info " + (dir / "damaged.MULT").string());
        EXPECT_EQ(info.status, 1) << d.shown;
        EXPECT_NE(info.out.find(d.shown), std::string::npos) << info.out;
        EXPECT_NE(info.err.find("the file is damaged"), std::string::npos) << info.err;
    }
}

// Codes after a picture's last row are read past, as the game reads past them: a warning, once per
// picture however many aliases lead to it, and the rows are exported.
TEST(QmMult, CodesAfterTheLastRowAreAWarningOncePerPicture) {
    TempDir dir;
    // The codes fill the 30x20 picture exactly, and the one code pushed after them is the trailing
    // code the warning reports.
    std::vector<uint16_t> codes(300, MakePixelCode(1, 2)); // 20 rows of 30 pixels
    codes.push_back(MakePixelCode(2, 1));
    MultChunkSource aliases;
    // 2000 aliases all lead to chunk 1 record 0, so a warning given once per alias would repeat
    // 2000 times; err must hold exactly one line.
    for (int i = 0; i < 2000; ++i)
        aliases.push_back(Alias("again", std::to_string(i), 1, 0));
    test::WriteFileBytes(
        dir / "tail.MULT",
        test::MakeMult(test::IndexColours(), {{test::PictureCodes("body", "", 30, 20, codes)}, aliases})
            .bytes);

    ToolRun check = runTool(dir, "check " + (dir / "tail.MULT").string());
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.err, "qm-mult: warning: " + (dir / "tail.MULT").string() +
                             ": chunk 1 record 0: pixel codes follow the last row (the game ignores them)\n");
    // 2001 records: the picture in chunk 1 and the 2000 aliases in chunk 2.
    EXPECT_NE(check.out.find("ok, 2 chunks, 2001 records"), std::string::npos) << check.out;

    ToolRun exported = runTool(dir, "export " + (dir / "tail.MULT").string() + " " + (dir / "out").string());
    ASSERT_EQ(exported.status, 0) << exported.err;
    int width = 0, height = 0;
    // All 600 pixels come out as 0xFF000001, and the trailing code adds nothing.
    EXPECT_EQ(readPng((dir / "out" / "c0001-r000.png").string(), width, height),
              std::vector<uint32_t>(600, 0xFF000001));
}

TEST(QmMult, BadCommandLinesAndSidecarsAreReported) {
    TempDir dir;
    EXPECT_EQ(runTool(dir, "--help").status, 0);
    // Each of these has missing, surplus or unknown words and must exit with status 2 and print
    // the usage; a missing input file is an ordinary failure, status 1.
    for (const char* arguments : {"", "info", "export one", "build a b c", "frobnicate x"}) {
        ToolRun run = runTool(dir, arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.err.find("Usage:"), std::string::npos) << arguments;
    }
    EXPECT_EQ(runTool(dir, "check " + (dir / "missing.MULT").string()).status, 1);

    std::filesystem::create_directory(dir / "frames");
    // A sidecar whose second line, "0 box", is neither a picture nor an alias; build must fail on
    // that line and must not leave an out.MULT behind.
    test::WriteFileBytes(
        dir / "frames" / "frames.txt",
        std::vector<uint8_t>{'c', 'h', 'u', 'n', 'k', ' ', '1', '\n', '0', ' ', 'b', 'o', 'x', '\n'});
    ToolRun run = runTool(dir, "build " + (dir / "frames").string() + " " + (dir / "out.MULT").string());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("line 2: a record is a picture or an alias"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.MULT"));

    // A size far beyond its picture's is a mismatch like any other, found before the size is used.
    TempDir exported;
    test::WriteFileBytes(exported / "one.MULT",
                         test::MakeMult(roundTripColours(), {{Picture("dot", "", 1, 1, {0})}}).bytes);
    ASSERT_EQ(
        runTool(exported, "export " + (exported / "one.MULT").string() + " " + (exported / "f").string())
            .status,
        0);
    std::string sidecar = readText(exported / "f" / "frames.txt");
    // 8 is the length of "size 1 1". The product 2000000000·2000000000 does not fit in 32 bits,
    // and build must still report the size mismatch and write no file.
    sidecar.replace(sidecar.find("size 1 1"), 8, "size 2000000000 2000000000");
    test::WriteFileBytes(exported / "f" / "frames.txt", std::vector<uint8_t>(sidecar.begin(), sidecar.end()));
    ToolRun huge =
        runTool(exported, "build " + (exported / "f").string() + " " + (exported / "huge.MULT").string());
    EXPECT_EQ(huge.status, 1) << huge.err;
    EXPECT_NE(huge.err.find("is 1x1, the record says 2000000000x2000000000"), std::string::npos) << huge.err;
    EXPECT_FALSE(std::filesystem::exists(exported / "huge.MULT"));
}

} // namespace
} // namespace qm
