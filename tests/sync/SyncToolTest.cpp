// Tests of the script inspector: the JSON dump, the lint's findings, the timeline picture, and the
// vellum_sync program itself.
#include "sync/SyncLint.h"
#include "tools/vellum_sync/SyncDump.h"
#include "tools/vellum_sync/Timeline.h"

#include "platform/Audio.h"
#include "platform/Stream.h"
#include "sync/SyncModel.h"
#include "tests/support/FifoFile.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// "line E|W text" per finding.
std::vector<std::string> Lint(const std::string& script) {
    // The size is passed explicitly, so the empty script is a stream of no bytes rather than a
    // special case.
    TMemoryStream stream(script.data(), script.size());
    std::vector<std::string> lines;
    for (const TSyncFinding& finding : LintSyncScript(stream)) {
        // The letter is all that tells an error from a warning in the expected texts, so a finding
        // that changes severity fails its case.
        lines.push_back(std::to_string(finding.Line) + (finding.Error ? " E " : " W ") + finding.Text);
    }
    return lines;
}

// One channel with a single dot at 1500 holding the value 300. The number of lines matters: the
// expected findings count from it, and some cases cut this text off again by its length, so an
// extra line here would shift each expected line number after it.
const std::string Channel = "*CHANNELS {\n*CHANNEL {\n*DOT { *FRAME 1500 *QUANTITY 1 *VALUE 1 300 }\n}\n}\n";

// A part on line 7 (after Channel's five lines and "*PARTS {").
std::string WithPart(const std::string& body) {
    return Channel + "*PARTS {\n*PART { " + body + " }\n}\n";
}

// The name is written without quotes, so it has to be a single word. The part listens to channel
// 1, which the script must define, or the lint reports the part as well.
std::string GoodPart(const std::string& name) {
    return "*NAME " + name + " *START 0 *STOP 6000 *CHANNELS { *QUANTITY 1 *CHANNEL 1 1 }";
}

// A channel script followed by a clean part list, for cases about the channels.
std::string WithGoodParts(const std::string& channels) {
    return channels + "\n*PARTS {\n*PART { " + GoodPart("Back1") + " }\n}\n";
}

// The result of one run of the tool; Output holds one or both streams, depending on how RunTool
// was called.
struct TRun {
    int ExitCode;
    std::string Output;
};

// Both output streams together, or only what the tool writes to stdout; ended after `seconds` when given
// (exit code 124).
TRun RunTool(const std::string& arguments, bool stdoutOnly = false, int seconds = 0) {
    // The arguments become part of a shell command unchanged, so the caller must quote what the
    // shell would split or drop, such as a file name with blanks or an empty argument. With a time
    // limit of 10 the command starts with "timeout 10 ".
    std::string command = (seconds > 0 ? "timeout " + std::to_string(seconds) + " " : std::string()) +
                          VELLUM_SYNC_TOOL + " " + arguments + (stdoutOnly ? " 2>/dev/null" : " 2>&1");
    const TCommandRun done = RunCommand(command);
    return TRun{done.ExitCode, done.Output};
}

// Writes the text under a fixed name, replacing what an earlier run left there, and returns the
// path for the command line.
std::string WriteTemp(const std::string& name, const std::string& text) {
    std::string path = ::testing::TempDir() + name;
    // The stream is a temporary that closes at the end of this statement, so the whole text is in
    // the file before the tool is started. Binary mode keeps the line breaks as they are.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A script with an error on every kind of row: dots out of order and without values (lines 4, 5), a part
// the demo does not know, one listening to a channel that does not exist, a window that never opens, and a
// channel slot beyond the part's count; a keyword out of place, which the loader reports by its line only.
// Part 0 and the dot at 15 s are clean.
const std::string BadScript =
    "*CHANNELS {\n*CHANNEL {\n"
    "*DOT { *FRAME 1500 *QUANTITY 1 *VALUE 1 300 }\n"
    "*DOT { *FRAME 1200 *QUANTITY 1 *VALUE 1 20 }\n"
    "*DOT { *FRAME 2500 }\n"
    "}\n}\n*PARTS {\n"
    "*PART { *NAME Back1 *START 0 *STOP 6000 *CHANNELS { *QUANTITY 1 *CHANNEL 1 1 } }\n"
    "*PART { *NAME Nope *START 1000 *STOP 3000 }\n"
    "*PART { *NAME white *START 2000 *STOP 5000 *CHANNELS { *QUANTITY 1 *CHANNEL 1 7 } }\n"
    "*PART { *NAME Speaker *START 4000 *STOP 4000 }\n"
    "*PART { *NAME weffo *START 100 *STOP 900 *CHANNELS { *QUANTITY 1 *CHANNEL 2 1 } }\n"
    "*PART { *NAME Front *START 100 *STOP 900 *QUANTITY 1 }\n"
    "}\n";

// The same script with every error put right.
const std::string CleanScript =
    "*CHANNELS {\n*CHANNEL {\n"
    "*DOT { *FRAME 1500 *QUANTITY 1 *VALUE 1 300 }\n"
    "*DOT { *FRAME 1600 *QUANTITY 1 *VALUE 1 20 }\n"
    "*DOT { *FRAME 2500 *QUANTITY 1 *VALUE 1 5 }\n"
    "}\n}\n*PARTS {\n"
    "*PART { *NAME Back1 *START 0 *STOP 6000 *CHANNELS { *QUANTITY 1 *CHANNEL 1 1 } }\n"
    "*PART { *NAME Back2 *START 1000 *STOP 3000 }\n"
    "*PART { *NAME white *START 2000 *STOP 5000 *CHANNELS { *QUANTITY 1 *CHANNEL 1 1 } }\n"
    "*PART { *NAME Speaker *START 4000 *STOP 4100 }\n"
    "*PART { *NAME weffo *START 100 *STOP 900 *CHANNELS { *QUANTITY 1 *CHANNEL 1 1 } }\n"
    "*PART { *NAME Front *START 100 *STOP 900 }\n"
    "}\n";

// Pixels of `colour` in the box [x0, x1) x [y0, y1).
int CountColour(const TRgbImage& image, int x0, int y0, int x1, int y1, TRgb colour) {
    // The right and bottom edges are excluded, so a box one pixel high is written as y, y + 1, and
    // boxes that share an edge count no pixel twice.
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            count += image.GetPixel(x, y) == colour;
    }
    return count;
}

// Covers the whole picture, for colours that must appear somewhere or nowhere.
int CountColour(const TRgbImage& image, TRgb colour) {
    return CountColour(image, 0, 0, image.GetWidth(), image.GetHeight(), colour);
}

// The caller supplies the demo and the lint fills it, so a test can read the parts and dot times
// the picture was made from and ask the timeline where they lie. The empty third argument stands
// where the shipped script's test passes the loudness of the music.
TTimeline TimelineOf(const std::string& script, TSyncDemo& demo) {
    TMemoryStream stream(script.data(), script.size());
    std::vector<TSyncFinding> findings = LintSyncScript(stream, demo);
    return TTimeline(demo, std::move(findings), {}, "test.nsk");
}

// An RGB PNG as written by the tool; width 0 when it cannot be read.
struct TPng {
    int Width = 0, Height = 0;
    // Three bytes per pixel, row after row without padding, so that the buffer can be compared
    // directly with the pixels of a TRgbImage.
    std::vector<uint8_t> Pixels;
};

// Uses libpng's simplified interface in its fixed order: begin reads the header, then the format
// is chosen and the buffer sized, then finish decodes into it.
TPng ReadPng(const std::string& fileName) {
    TPng png;
    // libpng requires the structure to be zeroed and its version set before the first call, and
    // refuses it otherwise.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, fileName.c_str())) return png;
    // The format has to be set before the next line, because PNG_IMAGE_SIZE computes the bytes per
    // pixel from it: three for RGB, so a picture of 10 by 2 needs 60 bytes.
    image.format = PNG_FORMAT_RGB;
    png.Pixels.resize(PNG_IMAGE_SIZE(image));
    // The row stride of 0 asks for rows packed without gaps. Width and height are filled in only
    // after the decoding succeeds, so a damaged file ends up with width 0 just like a missing one.
    if (png_image_finish_read(&image, nullptr, png.Pixels.data(), 0, nullptr)) {
        png.Width = static_cast<int>(image.width);
        png.Height = static_cast<int>(image.height);
    }
    png_image_free(&image);
    return png;
}

} // namespace

TEST(DumpSyncDemo, EscapesNameBytesAndKeepsNumbersExact) {
    TSyncDemo demo;
    // The first channel stays empty, to show that it is still written, as an empty dot list, and
    // keeps its place before the second.
    demo.Channels.resize(2);
    TSyncDot dot;
    // 0.1 has no exact binary form; the 17 digits expected below are enough to read back the very
    // same double.
    dot.Time = 0.1;
    dot.SetQuantity(4);
    // Edge cases of the number output: minus zero keeps its sign, 16777216 is written without an
    // exponent, infinity becomes 1e999, which overflows to infinity when read as a double, and NaN
    // becomes null because JSON has no word for either.
    const float values[] = {-0.0f, 16777216.0f, INFINITY, NAN};
    for (int i = 0; i < 4; ++i)
        dot.SetValue(i, values[i]);
    demo.Channels[1].Dots.push_back(dot);
    demo.Parts.resize(1);
    demo.Parts[0].Name = std::string("a\"b\\c \x01\x7f\xe9~", 10);
    demo.Parts[0].Start = -1e300;
    demo.Parts[0].Stop = 1.0 / 3.0;
    demo.Parts[0].SetChannelCount(2);
    // The smallest 32-bit integer, written as a subtraction because 2147483648 on its own does not
    // fit an int.
    demo.Parts[0].SetChannelNumber(0, -2147483647 - 1);
    demo.Parts[0].SetChannelNumber(1, 3);

    std::ostringstream out;
    DumpSyncDemo(demo, out);
    EXPECT_EQ(out.str(), "{\"channels\":[{\"dots\":[]},{\"dots\":[{\"time\":0.10000000000000001,"
                         "\"values\":[-0,16777216,1e999,null]}]}],"
                         "\"parts\":[{\"name\":\"a\\u0022b\\u005cc \\u0001\\u007f\\u00e9~\","
                         "\"start\":-1.0000000000000001e+300,\"stop\":0.33333333333333331,"
                         "\"channels\":[-2147483648,3]}]}\n");
}

TEST(LintSyncScript, ReportsWhatEndsOrChangesTheDemo) {
    const struct {
        const char* Name;
        // Where a case needs a second part list, it appends another WithPart text with the leading
        // Channel cut off by substr, since repeating the channels would change what the script
        // defines.
        std::string Script;
        std::vector<std::string> Expected; // prefixes of the findings, in order
    } cases[] = {
        {"a clean script", WithPart(GoodPart("Back1")), {}},
        {"names compare upper-cased", WithPart(GoodPart("kretsBAK")), {}},
        {"unknown part", WithPart(GoodPart("Back3")), {"7 E part \"Back3\" is not a registered demo part"}},
        {"no name", WithPart("*START 0 *STOP 1"), {"7 E part has no name"}},
        {"window never active",
         WithPart("*NAME white *START 5 *STOP 5"),
         {"7 E part \"white\" window 5..5 is never active"}},
        {"channel outside the script's",
         WithPart("*NAME white *START 0 *STOP 9 *CHANNELS { *QUANTITY 3 *CHANNEL 1 2 }"),
         {"7 E part \"white\" listens to channel 2, outside 1..1; the demo ends when the part is active",
          "7 E part \"white\" listens to channel 0, outside 1..1; the demo ends"}},
        {"channel outside, unregistered part",
         WithPart("*NAME black *START 0 *STOP 9 *CHANNELS { *QUANTITY 1 *CHANNEL 1 2 }"),
         {"7 E part \"black\" is not a registered demo part",
          "7 W part \"black\" listens to channel 2, outside 1..1; harmless while the part never runs"}},
        {"channel outside, window never open",
         WithPart("*NAME white *START 9 *STOP 9 *CHANNELS { *QUANTITY 1 *CHANNEL 1 2 }"),
         {"7 E part \"white\" window 9..9 is never active",
          "7 W part \"white\" listens to channel 2, outside 1..1; harmless while the part never runs"}},
        {"channel outside, no name",
         WithPart("*START 0 *STOP 9 *CHANNELS { *QUANTITY 1 }"),
         {"7 E part has no name", "7 W part \"\" listens to channel 0, outside 1..1; harmless"}},
        {"no parts", Channel, {"1 E the script defines no parts; the demo draws nothing"}},
        {"empty script", "", {"1 E the script defines no parts"}},
        {"quantity cut to the largest count",
         WithGoodParts("*CHANNELS { *CHANNEL {\n*DOT { *QUANTITY 5000 *VALUE 1 1 } } }"),
         {"2 W *QUANTITY 5000 is outside 0..1024; 1024 is used"}},
        {"negative quantity",
         WithGoodParts("*CHANNELS { *CHANNEL {\n*DOT { *QUANTITY -1 } } }"),
         {"2 E *QUANTITY -1 is outside 0..1024; 0 is used", "2 E dot at 0 on channel 1 has no values"}},
        {"dots out of time order or at the same time",
         WithGoodParts(
             "*CHANNELS { *CHANNEL {\n*DOT { *FRAME 50 *QUANTITY 1 }\n*DOT { *FRAME 60 *QUANTITY 1 }\n"
             "*DOT { *FRAME 55 *QUANTITY 1 }\n*DOT { *FRAME 60 *QUANTITY 1 }\n*DOT { *FRAME 61 *QUANTITY 1 } "
             "} }"),
         {"4 E dot at 55 on channel 1 is not later than the dot at 60 on line 3",
          "5 E dot at 60 on channel 1 is not later than the dot at 60 on line 3"}},
        {"dot without values",
         WithGoodParts("*CHANNELS { *CHANNEL {\n*DOT { *FRAME 50 } } }"),
         {"2 E dot at 50 on channel 1 has no values"}},
        {"ignored index",
         WithGoodParts("*CHANNELS { *CHANNEL {\n*DOT { *VALUE 1 5 *QUANTITY 1 } } }"),
         {"2 E *VALUE index 1 is outside 1..0"}},
        {"value on the next line",
         WithGoodParts("*CHANNELS { *CHANNEL {\n*DOT { *QUANTITY 1 *FRAME\n50 } } }"),
         {"2 E *FRAME is not followed by a number on its line; the number read last (1) is used"}},
        {"misplaced keyword",
         WithGoodParts("*CHANNELS { *CHANNEL {\n*DOT { *QUANTITY 1 }\n*PARTS { } } }"),
         {"3 E *PARTS is not read inside *CHANNEL block"}},
        {"stray brace at top level",
         Channel + "}\n" + WithPart(GoodPart("Back1")).substr(Channel.size()),
         {"1 E the script defines no parts", "6 E a \"}\" without its \"{\" at top level ends the loading"}},
        {"blocks left open",
         Channel + "*PARTS {\n*PART { " + GoodPart("Back1"),
         {"6 E *PARTS block is still open at the end of the file; the rest of the file is read inside it",
          "7 E *PART block is still open"}},
        {"a part left open swallows the next",
         Channel + "*PARTS {\n*PART { " + GoodPart("Back1") + "\n*PART { " + GoodPart("white") + " }\n}\n",
         {"6 E *PARTS block is still open", "8 E *PART is not read inside *PART block"}},
        {"braces left open at top level are only a warning",
         WithPart(GoodPart("Back1")) + "{\n",
         {"9 W 1 \"{\" at top level never closed"}},
        // The show's time runs from 0 to the end mark, and a part runs only strictly inside its window.
        {"window closing before the show starts",
         WithPart("*NAME white *START -500 *STOP 0"),
         {"7 W part \"white\" window -500..0 closes before the show starts at 0; it never opens"}},
        {"window opening after the show ends",
         WithPart("*NAME white *START 12361.35 *STOP 13000"),
         {"7 W part \"white\" window 12361.35..13000 opens after the show ends at 12361.35; it never opens"}},
        {"windows reaching into the show open",
         WithPart("*NAME white *START -500 *STOP 0.5") +
             WithPart("*NAME white *START 12361.34 *STOP 13000").substr(Channel.size()),
         {}},
        {"channel outside, window before the show",
         WithPart("*NAME white *START -9 *STOP -1 *CHANNELS { *QUANTITY 1 *CHANNEL 1 2 }"),
         {"7 W part \"white\" window -9..-1 closes before the show starts",
          "7 W part \"white\" listens to channel 2, outside 1..1; harmless while the part never runs"}},
        // A number ends at the first character that is no digit or point; a word may follow directly.
        {"numbers running into words",
         WithGoodParts("*CHANNELS { *CHANNEL {\n*DOT { *FRAME 1e3 *QUANTITY 1 *VALUE 1 0x100 } } }"),
         {"2 W *FRAME reads the number 1 and then \"e3\" as a word of its own (a number is digits with an "
          "optional point: no exponents, no hexadecimal)",
          "2 W *VALUE reads the number 0 and then \"x100\" as a word of its own"}},
        {"a time written with a colon",
         WithPart("*NAME white *START 0 *STOP 12:30"),
         {"7 W *STOP reads the number 12 and then \":30\" as a word of its own"}},
        {"a name starting with a digit",
         WithPart("*NAME 3D *START 0 *STOP 9"),
         {"7 E *NAME is not followed by a word or quoted string on its line; the name is empty",
          "7 W *NAME reads the number 3 and then \"D\" as a word of its own", "7 E part has no name"}},
        // Habits from elsewhere that the format reads differently, silently but for the lint.
        {"a byte-order mark",
         "\xEF\xBB\xBF" + WithPart(GoodPart("Back1")),
         {"1 E the file starts with a byte-order mark (bytes EF BB BF); the demo reads it as part of the first "
          "word, so what follows is misread: save the file without one",
          // What follows, misread: the first keyword is not known, and the channel list with it.
          "2 E *CHANNEL is not read inside the top level", "3 E *DOT is not read", "3 E *FRAME is not read",
          "3 E *QUANTITY is not read", "3 E *VALUE is not read",
          "7 E part \"Back1\" listens to channel 1, outside 1..0"}},
        {"decimal commas",
         WithGoodParts("*CHANNELS { *CHANNEL {\n*DOT { *FRAME 15,5 *QUANTITY 1 *VALUE 1 2,5 } } }"),
         {"2 W *FRAME reads the number 15 and stops at the comma; what follows it is ignored (the decimal "
          "mark is a point)",
          "2 W *VALUE reads the number 2 and stops at the comma"}},
        {"fractions where whole numbers are kept",
         WithGoodParts("*CHANNELS { *CHANNEL {\n*DOT { *FRAME 15.5 *QUANTITY 1.5 *VALUE 1 1.49 } } }") +
             WithPart("*NAME white *START 0 *STOP 9 *CHANNELS { *QUANTITY 1 *CHANNEL 1.4 1 }")
                 .substr(Channel.size()),
         {"2 W *QUANTITY 1.5 is not a whole number; 2 is used",
          "2 W *VALUE 1.49 is not a whole number; 1 is used",
          "7 W *CHANNEL 1.4 is not a whole number; 1 is used"}},
        {"a keyword right after a number reads as written",
         WithPart("*NAME white *START 0*STOP 9*CHANNELS { *QUANTITY 1*CHANNEL 1 1 }"),
         {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> found = Lint(c.Script);
        // This has to stop the test, because the loop below uses the index of a found line in the
        // expected list too. The failure prints all the findings, as the count alone would not
        // show which one is new or absent.
        ASSERT_EQ(found.size(), c.Expected.size()) << c.Name << ": " << ::testing::PrintToString(found);
        for (size_t i = 0; i < found.size(); ++i) {
            // A comparison limited to the expected length is a test for a prefix; a finding
            // shorter than the expected text does not match.
            EXPECT_EQ(found[i].compare(0, c.Expected[i].size(), c.Expected[i]), 0)
                << c.Name << ": " << found[i];
        }
    }
}

TEST(VellumSyncProgram, DumpsLintsAndFailsOnMissingFiles) {
    // The same script serves dump and lint: the dump shows its content, and the lint must have
    // nothing to say about it.
    std::string example = WriteTemp("vellum_sync_example.nsk", WithPart(GoodPart("Back1")));
    TRun dump = RunTool("dump " + example);
    EXPECT_EQ(dump.ExitCode, 0);
    EXPECT_EQ(dump.Output, "{\"channels\":[{\"dots\":[{\"time\":1500,\"values\":[300]}]}],"
                           "\"parts\":[{\"name\":\"Back1\",\"start\":0,\"stop\":6000,\"channels\":[1]}]}\n");

    TRun clean = RunTool("lint " + example);
    EXPECT_EQ(clean.ExitCode, 0);
    // Both streams are captured, so a clean script must print nothing at all, not even a summary.
    EXPECT_EQ(clean.Output, "");

    std::string bad = WriteTemp("vellum_sync_bad.nsk", WithPart(GoodPart("Nope")));
    TRun lint = RunTool("lint " + bad);
    // Findings of error level give exit code 1, so a calling script can tell them from a clean
    // run, which gives 0.
    EXPECT_EQ(lint.ExitCode, 1);
    EXPECT_EQ(lint.Output, bad + ":7: error: part \"Nope\" is not a registered demo part; it never runs\n");

    // A script that cannot be read is an error, not an empty script.
    std::string missing = ::testing::TempDir() + "vellum_sync_missing.nsk";
    const std::string directory = ::testing::TempDir();
    // The directory does exist, so it needs a message of its own; the bare "Cannot open file" is
    // expected only for the missing file.
    for (const std::string& file : {missing, directory}) {
        // The blank at the end of each command separates it from the file name appended to it.
        for (const char* command : {"dump ", "lint "}) {
            TRun run = RunTool(command + file);
            EXPECT_EQ(run.ExitCode, 1) << command << file;
            EXPECT_EQ(run.Output, "vellum_sync: Cannot open file " + file +
                                      (file == directory ? ": a directory, not a file\n" : "\n"));
        }
    }
}

// A script or music that is not a regular file is refused at once, saying why: a FIFO would wait for a
// writer (the time-out turns that into exit 124 here).
TEST(VellumSyncProgram, RefusesFilesThatAreNotRegularWithoutWaiting) {
    // A good script for the case with music, so that the FIFO is the only thing the tool can
    // object to there.
    const std::string script = WriteTemp("vellum_sync_regular.nsk", WithPart(GoodPart("Back1")));
    const std::string out = ::testing::TempDir() + "vellum_sync_regular.png";
    TFifoFile fifo(::testing::TempDir() + "vellum_sync_fifo.nsk");
    ASSERT_TRUE(fifo.IsMade());
    const std::string loop = ::testing::TempDir() + "vellum_sync_loop.nsk";
    // A link left behind by an interrupted run would make create_symlink throw. The removal acts
    // on the link itself and does not follow it.
    std::filesystem::remove(loop);
    // The link points to itself, so resolving it never reaches a file and the system gives up with
    // the error about too many levels.
    std::filesystem::create_symlink(loop, loop);
    const struct {
        std::string Arguments, Output;
    } cases[] = {
        {"dump " + fifo.GetPath(), "Cannot open file " + fifo.GetPath() + ": not a regular file"},
        {"lint " + fifo.GetPath(), "Cannot open file " + fifo.GetPath() + ": not a regular file"},
        {"timeline " + fifo.GetPath() + " -o " + out,
         "Cannot open file " + fifo.GetPath() + ": not a regular file"},
        {"timeline " + script + " -o " + out + " --music " + fifo.GetPath(),
         fifo.GetPath() + ": not a regular file"},
        {"dump " + loop, "Cannot open file " + loop + ": too many levels of symbolic links"},
        {"lint " + loop, "Cannot open file " + loop + ": too many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments);
        // Ten seconds are far more than a refusal needs; a tool that waits on the FIFO is ended
        // then, and fails the exit code check instead of hanging the test run.
        const TRun run = RunTool(c.Arguments, false, 10);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Output, "vellum_sync: " + c.Output + "\n");
    }
    // Takes the looping link out of the temporary folder again, so that later users of the folder
    // do not meet it.
    std::filesystem::remove(loop);
}

// Covers both ways to the usage text. A request for help wins even after a complete command, while
// a missing or unknown command, an unknown option, a surplus file and an empty file name each
// count as a mistake with exit code 2.
TEST(VellumSyncProgram, HelpExitsZeroAndBadArgumentsExitTwoWithTheUsage) {
    const std::string example = WriteTemp("vellum_sync_args.nsk", WithPart(GoodPart("Back1")));
    const struct {
        std::string arguments;
        int exitCode;
    } cases[] = {
        {"--help", 0},
        {"lint " + example + " --help", 0},
        {"", 2},
        {"lint", 2},
        {"check " + example, 2},
        {"--lint " + example, 2},
        {"dump --verbose", 2},
        {"dump " + example + " extra", 2},
        {"dump ''", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const TRun run = RunTool(c.arguments);
        EXPECT_EQ(run.ExitCode, c.exitCode);
        // Searching backwards from position 0 can match only at the start, so the result is 0 when
        // the output begins with the usage and npos otherwise. Both streams were captured, so this
        // holds wherever the usage was written.
        EXPECT_EQ(run.Output.rfind("usage: vellum_sync dump FILE", 0), 0u) << run.Output;
        // Asked for, the usage is the program's output; given for a mistake, it goes to stderr.
        EXPECT_EQ(RunTool(c.arguments, true).Output.empty(), c.exitCode != 0);
    }
}

TEST(VellumSyncTimeline, DrawsTheShippedScriptOneColouredLabelledRowPerPartWindowWithTheMusic) {
    const std::string run = RunDir();
    const std::string script = run + "/sync.nsk";
    const std::string music = run + "/Mona Vesper - Paper Kite - CD Version.mp3";
    const std::string folder = ::testing::TempDir() + "vellum_sync_timeline";
    // Folders left by an earlier run would hide a tool that no longer creates them.
    std::filesystem::remove_all(folder);
    // None of these folders exists at this point, so the tool has to create the whole chain before
    // it can write the picture.
    const std::string picture = folder + "/made/on/the/way/timeline.png";
    // The music's file name contains blanks, and the quotes keep it together as one argument.
    const TRun tool = RunTool("timeline " + script + " -o " + picture + " --music '" + music + "'");
    EXPECT_EQ(tool.ExitCode, 0);
    EXPECT_EQ(tool.Output, "");

    // The same picture drawn here, where its layout can be asked for.
    TFileStream stream(script, TFileMode::OpenRead);
    TSyncDemo demo;
    std::vector<TSyncFinding> findings = LintSyncScript(stream, demo);
    // The text after << is evaluated only when the check fails, so findings[0] is not touched
    // while the list is empty.
    ASSERT_TRUE(findings.empty()) << findings[0].Text;
    TDecodedMusic decoded(music);
    ASSERT_TRUE(decoded.IsValid()) << decoded.GetError();
    // The samples and their count are read only after this wait, so that the loudness covers the
    // whole track and does not depend on how far the decoding has come.
    decoded.WaitUntilDecoded();
    // Each input must equal what the tool used, since the pictures are compared pixel by pixel.
    // That includes the title: the tool was given a full path, and the expected picture carries
    // the bare file name.
    const TTimeline timeline(demo, findings, MusicLoudness(decoded.GetSamples(), decoded.GetDecodedFrames()),
                             "sync.nsk");
    const TRgbImage image = timeline.Draw();
    const TPng png = ReadPng(picture);
    // Also catches a picture that could not be read, because ReadPng then leaves the width at 0.
    EXPECT_GE(png.Width, 1600);
    EXPECT_EQ(png.Width, image.GetWidth());
    EXPECT_EQ(png.Height, image.GetHeight());
    // Compared inside EXPECT_TRUE so that a difference prints the short message and not the bytes
    // of two whole pictures.
    EXPECT_TRUE(png.Pixels == image.GetPixels()) << "the tool's picture differs from the timeline's";

    // The loop below indexes the parts up to 21, so another count must end the test here.
    ASSERT_EQ(demo.Parts.size(), 22u);
    // Collects the distinct bar colours over all rows; rows of the same part add the same colour
    // only once.
    std::set<std::vector<uint8_t>> keyColours;
    for (int p = 0; p < 22; ++p) {
        const TPart& part = demo.Parts[size_t(p)];
        SCOPED_TRACE(part.Name + " from " + std::to_string(part.Start));
        // The bar is sampled along the middle line of its row, away from the row's upper and lower
        // edges.
        const int top = timeline.GetPartRowTop(p), middle = top + TTimeline::kRowHeight / 2;
        const int left = timeline.TimeToX(part.Start), right = timeline.TimeToX(part.Stop);
        const TRgb colour = TTimeline::PartColour(part.Name);
        // Only a name with a key index of 0 or more may go on, as the count of distinct colours
        // below is meant for such names.
        ASSERT_GE(PartKeyIndex(part.Name), 0);
        keyColours.insert({colour.R, colour.G, colour.B});
        // The bar fills the window, but for the ticks of the dots the part is sent (dense on Speaker's), and
        // only the window.
        EXPECT_GE(CountColour(image, left, middle, right, middle + 1, colour) * 2, right - left);
        // Three pixels outside each end leave room for rounding, while a bar that runs past its
        // window is still noticed.
        EXPECT_NE(image.GetPixel(left - 3, middle), colour);
        EXPECT_NE(image.GetPixel(right + 3, middle), colour);
        int text = 0; // the name, in bright text left of the plot
        // Scans the strip left of the plot over the full height of the row; a green value above
        // 200 counts as bright text.
        for (int y = top; y < top + TTimeline::kRowHeight; ++y) {
            for (int x = 0; x < TTimeline::kPlotLeft; ++x)
                text += image.GetPixel(x, y).G > 200;
        }
        EXPECT_GE(text, 40);
    }
    // The 22 rows share twelve colours, so names that occur in several windows keep their colour,
    // and different names must not fall together.
    EXPECT_EQ(keyColours.size(), 12u);
    // The script has no findings, so neither marker colour may occur anywhere, which also means
    // that no part or label may use them.
    EXPECT_EQ(CountColour(image, TTimeline::kErrorRed), 0);
    EXPECT_EQ(CountColour(image, TTimeline::kWarningAmber), 0);

    // The loudness half way through the first loud stretch: most of the music row is drawn there.
    ASSERT_GE(timeline.GetMusicTop(), 0);
    // A single pixel column at time 5250 is examined; less than half of its height may still be
    // background.
    const int x = timeline.TimeToX(5250), musicTop = timeline.GetMusicTop();
    EXPECT_LT(
        CountColour(image, x, musicTop, x + 1, musicTop + TTimeline::kMusicHeight, TTimeline::kBackground),
        TTimeline::kMusicHeight / 2);
}

TEST(TTimeline, MarksTheLintsFindingsInRedOnTheirRowsAndAtTheirTimes) {
    const struct {
        const char* Name;
        std::string Script;
        // Indices count from 0 in script order. In BadScript these are the parts Nope, white,
        // Speaker, weffo and Front; Back1 at index 0 must stay free of red.
        std::set<int> RedParts;
        // Dot 1 is at 1200 after one at 1500, and dot 2 at 2500 has no values; dot 0 at 1500 is
        // the clean one.
        std::set<int> RedDots; // on channel 1
        bool Amber;
    } cases[] = {
        {"clean", CleanScript, {}, {}, false},
        {"errors", BadScript, {1, 2, 3, 4, 5}, {1, 2}, false},
        // A warning about no part or dot: listed, in amber, and nothing is red.
        {"a warning only", CleanScript + "{\n", {}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSyncDemo demo;
        const TTimeline timeline = TimelineOf(c.Script, demo);
        // Both scripts define six parts, and the appended brace adds none; with another count the
        // expected indices would point at the wrong rows.
        ASSERT_EQ(demo.Parts.size(), 6u);
        const TRgbImage image = timeline.Draw();
        const TRgb red = TTimeline::kErrorRed;
        // Checks both directions: red has to appear when a part or dot is at fault, and may not
        // appear anywhere in the picture otherwise.
        EXPECT_EQ(CountColour(image, red) > 0, !c.RedParts.empty() || !c.RedDots.empty());
        EXPECT_EQ(CountColour(image, TTimeline::kWarningAmber) > 0, c.Amber);
        // All rows are checked, not only the faulty ones, so a mark that lands on a neighbour's
        // row fails as well.
        for (int p = 0; p < static_cast<int>(demo.Parts.size()); ++p) {
            const int top = timeline.GetPartRowTop(p), bottom = top + TTimeline::kRowHeight;
            // The marker left of the name, and a mark on the plot: round the bar, or where a window never
            // opens.
            EXPECT_EQ(CountColour(image, 0, top, 12, bottom, red) > 0, c.RedParts.count(p) == 1)
                << "part " << p;
            EXPECT_EQ(CountColour(image, TTimeline::kPlotLeft, top, TTimeline::kWidth, bottom, red) > 0,
                      c.RedParts.count(p) == 1)
                << "part " << p;
        }
        const std::vector<TSyncDot>& dots = demo.Channels[0].Dots;
        const int top = timeline.GetChannelRowTop(0), bottom = top + TTimeline::kRowHeight;
        for (int d = 0; d < static_cast<int>(dots.size()); ++d) {
            const int x = timeline.TimeToX(dots[size_t(d)].Time);
            // The box runs from one pixel before the dot's position to two after it, which allows
            // for the width of the mark. In BadScript the closest dots are 300 apart in time, 1200
            // and 1500, so the red of one should not reach the box of the other.
            EXPECT_EQ(CountColour(image, x - 1, top, x + 3, bottom, red) > 0, c.RedDots.count(d) == 1)
                << "dot " << d;
        }
    }

    // Where it is drawn: the window that never opens is marked at its time; the unknown part's grey bar is
    // framed.
    TSyncDemo demo;
    const TTimeline timeline = TimelineOf(BadScript, demo);
    const TRgbImage image = timeline.Draw();
    // Part 3 has the window 4000..4000, which gives a bar no width, so the red mark at that time
    // is all there is to see of it.
    const int speaker = timeline.GetPartRowTop(3) + TTimeline::kRowHeight / 2;
    EXPECT_EQ(image.GetPixel(timeline.TimeToX(4000), speaker), TTimeline::kErrorRed);
    const int nope = timeline.GetPartRowTop(1) + TTimeline::kRowHeight / 2;
    // The window starts at 1000, so one pixel to the left lies on the frame and not on the bar.
    EXPECT_EQ(image.GetPixel(timeline.TimeToX(1000) - 1, nope), TTimeline::kErrorRed);
    // Time 2000 is the middle of the window 1000..3000: the frame must leave the bar's own colour
    // visible inside.
    EXPECT_EQ(image.GetPixel(timeline.TimeToX(2000), nope), TTimeline::PartColour("Nope"));
    // A name that is not registered must not look like a registered part.
    EXPECT_NE(TTimeline::PartColour("Nope"), TTimeline::PartColour("Back2"));
}

TEST(VellumSyncProgram, TimelineArgumentsAndFiles) {
    const std::string bad = WriteTemp("vellum_sync_timeline_bad.nsk", BadScript);
    // Nearly all cases name this one picture, so its presence after a run shows whether that run
    // wrote it.
    const std::string out = ::testing::TempDir() + "vellum_sync_timeline_args.png";
    const std::string missing = ::testing::TempDir() + "vellum_sync_missing.nsk";
    // Mistakes in the arguments give exit code 2 with the usage after the message, and files that
    // cannot be read or created give 1 without it. In the last case /dev/null is no folder, so
    // nothing can be created beneath it, whatever rights the user has.
    const struct {
        std::string Arguments;
        int ExitCode;
        std::string Message; // the start of the output
    } cases[] = {
        // Lint errors are what the picture shows; they do not stop it.
        {"timeline " + bad + " -o " + out, 0, ""},
        {"timeline " + bad + " -o " + out + " --help", 0, "usage: vellum_sync dump FILE"},
        {"timeline", 2, "vellum_sync: the script FILE is missing\nusage: vellum_sync dump FILE"},
        {"timeline " + bad, 2, "vellum_sync: -o PICTURE.png is missing\nusage:"},
        {"timeline " + bad + " -o", 2, "vellum_sync: -o needs a file name\nusage:"},
        {"timeline " + bad + " -o " + out + " --music", 2, "vellum_sync: --music needs a file name\nusage:"},
        {"timeline " + bad + " " + bad + " -o " + out, 2, "vellum_sync: one script only, not also " + bad},
        {"timeline " + bad + " -o " + out + " --frames", 2, "vellum_sync: unknown option --frames\nusage:"},
        {"timeline " + missing + " -o " + out, 1, "vellum_sync: Cannot open file " + missing + "\n"},
        {"timeline " + bad + " -o " + out + " --music " + missing, 1, "vellum_sync: " + missing + ": "},
        {"timeline " + bad + " -o /dev/null/folder/t.png", 1,
         "vellum_sync: cannot create /dev/null/folder: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments);
        // Without this, the picture of an earlier case would make a failed run look as if it had
        // drawn one.
        std::filesystem::remove(out);
        const TRun run = RunTool(c.Arguments);
        EXPECT_EQ(run.ExitCode, c.ExitCode);
        // Only the start is compared, since the usage and the system's own error texts follow. An
        // empty message matches any output, which is why the next check asks for silence in that
        // case.
        EXPECT_EQ(run.Output.compare(0, c.Message.size(), c.Message), 0) << run.Output;
        if (c.Message.empty()) {
            EXPECT_EQ(run.Output, "");
        }
        // A picture is expected only from a run that succeeds silently. The --help case also exits
        // with 0, but its message is not empty, so no picture may be there.
        EXPECT_EQ(std::filesystem::exists(out), c.ExitCode == 0 && c.Message.empty());
    }
}
