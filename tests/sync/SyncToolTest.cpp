// Tests of the script inspector: the JSON dump, the lint's findings, and the vellum_sync program itself.
#include "tools/vellum_sync/SyncDump.h"
#include "tools/vellum_sync/SyncLint.h"

#include "platform/Stream.h"
#include "sync/SyncModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// "line E|W text" per finding.
std::vector<std::string> Lint(const std::string& script) {
    TMemoryStream stream(script.data(), script.size());
    std::vector<std::string> lines;
    for (const TSyncFinding& finding : LintSyncScript(stream)) {
        lines.push_back(std::to_string(finding.Line) + (finding.Error ? " E " : " W ") + finding.Text);
    }
    return lines;
}

const std::string Channel = "*CHANNELS {\n*CHANNEL {\n*DOT { *FRAME 1500 *QUANTITY 1 *VALUE 1 300 }\n}\n}\n";

// A part on line 7 (after Channel's five lines and "*PARTS {").
std::string WithPart(const std::string& body) {
    return Channel + "*PARTS {\n*PART { " + body + " }\n}\n";
}

std::string GoodPart(const std::string& name) {
    return "*NAME " + name + " *START 0 *STOP 6000 *CHANNELS { *QUANTITY 1 *CHANNEL 1 1 }";
}

// A channel script followed by a clean part list, for cases about the channels.
std::string WithGoodParts(const std::string& channels) {
    return channels + "\n*PARTS {\n*PART { " + GoodPart("Back1") + " }\n}\n";
}

struct TRun {
    int ExitCode;
    std::string Output;
};

// Both output streams together, or only what the tool writes to stdout.
TRun RunTool(const std::string& arguments, bool stdoutOnly = false) {
    std::string command =
        std::string(VELLUM_SYNC_TOOL) + " " + arguments + (stdoutOnly ? " 2>/dev/null" : " 2>&1");
    TRun run{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.Output.append(buffer, n);
    int status = pclose(pipe);
    run.ExitCode = (status >> 8) & 0xff;
    return run;
}

std::string WriteTemp(const std::string& name, const std::string& text) {
    std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

} // namespace

TEST(DumpSyncDemo, EscapesNameBytesAndKeepsNumbersExact) {
    TSyncDemo demo;
    demo.Channels.resize(2);
    TSyncDot dot;
    dot.Time = 0.1;
    dot.SetQuantity(4);
    const float values[] = {-0.0f, 16777216.0f, INFINITY, NAN};
    for (int i = 0; i < 4; ++i)
        dot.SetValue(i, values[i]);
    demo.Channels[1].Dots.push_back(dot);
    demo.Parts.resize(1);
    demo.Parts[0].Name = std::string("a\"b\\c \x01\x7f\xe9~", 10);
    demo.Parts[0].Start = -1e300;
    demo.Parts[0].Stop = 1.0 / 3.0;
    demo.Parts[0].SetChannelCount(2);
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
    };
    for (const auto& c : cases) {
        std::vector<std::string> found = Lint(c.Script);
        ASSERT_EQ(found.size(), c.Expected.size()) << c.Name << ": " << ::testing::PrintToString(found);
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].compare(0, c.Expected[i].size(), c.Expected[i]), 0)
                << c.Name << ": " << found[i];
        }
    }
}

TEST(VellumSyncProgram, DumpsLintsAndFailsOnMissingFiles) {
    std::string example = WriteTemp("vellum_sync_example.nsk", WithPart(GoodPart("Back1")));
    TRun dump = RunTool("dump " + example);
    EXPECT_EQ(dump.ExitCode, 0);
    EXPECT_EQ(dump.Output, "{\"channels\":[{\"dots\":[{\"time\":1500,\"values\":[300]}]}],"
                           "\"parts\":[{\"name\":\"Back1\",\"start\":0,\"stop\":6000,\"channels\":[1]}]}\n");

    TRun clean = RunTool("lint " + example);
    EXPECT_EQ(clean.ExitCode, 0);
    EXPECT_EQ(clean.Output, "");

    std::string bad = WriteTemp("vellum_sync_bad.nsk", WithPart(GoodPart("Nope")));
    TRun lint = RunTool("lint " + bad);
    EXPECT_EQ(lint.ExitCode, 1);
    EXPECT_EQ(lint.Output, bad + ":7: error: part \"Nope\" is not a registered demo part; it never runs\n");

    // A script that cannot be read is an error, not an empty script.
    std::string missing = ::testing::TempDir() + "vellum_sync_missing.nsk";
    for (const std::string& file : {missing, ::testing::TempDir()}) {
        for (const char* command : {"dump ", "lint "}) {
            TRun run = RunTool(command + file);
            EXPECT_EQ(run.ExitCode, 1) << command << file;
            EXPECT_EQ(run.Output, "vellum_sync: Cannot open file " + file + "\n");
        }
    }
}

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
        EXPECT_EQ(run.Output.rfind("usage: vellum_sync dump FILE", 0), 0u) << run.Output;
        // Asked for, the usage is the program's output; given for a mistake, it goes to stderr.
        EXPECT_EQ(RunTool(c.arguments, true).Output.empty(), c.exitCode != 0);
    }
}
