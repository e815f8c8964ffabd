// Tests of the sync script loader: small scripts and the model they give, the reading quirks scripts rely on,
// and the observer that watches without changing anything.
#include "tools/vellum_sync/SyncDump.h"

#include "platform/DemoError.h"
#include "platform/Stream.h"
#include "sync/SyncLoader.h"
#include "tests/support/FifoFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Records everything it is told, so the loader's reports can be checked in one comparison.
class TRecordingObserver : public TSyncLoadObserver {
public:
    // One string per call, in the order the loader makes the calls, so comparing the vector checks
    // the sequence of reports as well as their contents.
    std::vector<std::string> Events;

    // An empty keyword stands for the script's outermost level and is written as "top". The line
    // range comes next, then how the block ended and the brace depth at that moment, as in "end
    // *PART 8-8 early -1".
    void BlockEnded(const char* keyword, int openLine, int endLine, TSyncBlockEnd how, int depth) override {
        // Indexed by the numeric value of TSyncBlockEnd, so the order and number of these names
        // must follow the enumerators; a value beyond the fourth would read past the array.
        static const char* const names[] = {"closed", "eof", "early", "parts"};
        Add(std::string("end ") + (*keyword ? keyword : "top") + " " + std::to_string(openLine) + "-" +
            std::to_string(endLine) + " " + names[static_cast<int>(how)] + " " + std::to_string(depth));
    }
    void ChannelAdded(int channelIndex, int line) override {
        Add("channel " + std::to_string(channelIndex) + " @" + std::to_string(line));
    }
    // Both indexes count from 0, so the first channel's second dot is "dot 0.1".
    void DotAdded(int channelIndex, int dotIndex, int line) override {
        Add("dot " + std::to_string(channelIndex) + "." + std::to_string(dotIndex) + " @" +
            std::to_string(line));
    }
    void PartAdded(int partIndex, int line) override {
        Add("part " + std::to_string(partIndex) + " @" + std::to_string(line));
    }
    // The index is written as the script gives it, counting from 1, unlike the 0-based indexes of
    // the added channels, dots and parts: "2/1" is slot 2 where only one exists.
    void IndexIgnored(const char* keyword, int line, int32_t index, int32_t count) override {
        Add(std::string("ignored ") + keyword + " " + std::to_string(index) + "/" + std::to_string(count) +
            " @" + std::to_string(line));
    }
    void QuantityLimited(int line, double requested, int32_t stored) override {
        // A stream prints a double in its short form, so 1000000 becomes "1e+06"; std::to_string
        // would give "1000000.000000" and the expected strings would no longer match.
        std::ostringstream text;
        text << "limited " << requested << "->" << stored << " @" << line;
        Add(text.str());
    }
    // `used` is what the loader took in place of the missing value. After "*VALUE 2 5 *FRAME" at a
    // line's end that is 5, the number read last.
    void ValueMissing(const char* keyword, int line, double used) override {
        std::ostringstream text;
        text << "missing " << keyword << " " << used << " @" << line;
        Add(text.str());
    }
    void KeywordIgnored(const std::string& keyword, int line, const char* block) override {
        Add("stray " + keyword + " in " + (*block ? block : "top") + " @" + std::to_string(line));
    }

private:
    void Add(std::string event) { Events.push_back(std::move(event)); }
};

// Turns a model into the text the tests compare, so one string comparison covers channels, dots,
// values and parts together.
std::string Dump(const TSyncDemo& demo) {
    std::ostringstream out;
    DumpSyncDemo(demo, out);
    std::string text = out.str();
    // Only one line break is dropped, so that the expected strings can be written without it; the
    // check for empty text comes first because back() needs a character.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Loads from memory and returns the dumped model. The stream is given the script's own characters
// and length, and `script` outlives both stream and loader here.
std::string Load(const std::string& script, TSyncLoadObserver* observer = nullptr) {
    TMemoryStream stream(script.data(), script.size());
    TMp3SyncTokenizer loader(stream, observer);
    return Dump(loader.GetDemo());
}

// Slots in a script count from 1: "*VALUE 1 300" fills the dot's first value. The channel number a
// part stores stays as written, so "*CHANNEL 1 1" dumps as [1], not [0].
const char* const ExampleScript =
    "*CHANNELS {\n"
    "*CHANNEL {\n"
    "*DOT { *FRAME 1500 *QUANTITY 1 *VALUE 1 300 }\n"
    "}\n"
    "}\n"
    "*PARTS {\n"
    "*PART { *NAME Back1 *START 0 *STOP 6000 *CHANNELS { *QUANTITY 1 *CHANNEL 1 1 } }\n"
    "}\n";

// Wraps dot contents into one channel, and part contents into one part.
std::string Dot(const std::string& body) {
    // The body is pasted in unchecked, so a case may carry braces that close the block before the
    // wrapper's own do. With "*NAME { } *START 5 } *STOP 9" the last brace of the body ends the
    // part, and the *STOP after it no longer counts.
    return "*CHANNELS { *CHANNEL { *DOT { " + body + " } } }";
}
std::string Part(const std::string& body) {
    return "*PARTS { *PART { " + body + " } }";
}
// Expected text for a script whose only content is one dot; the parts list must still appear,
// empty.
std::string OneDot(const std::string& dot) {
    return "{\"channels\":[{\"dots\":[" + dot + "]}],\"parts\":[]}";
}
std::string OnePart(const std::string& part) {
    return "{\"channels\":[],\"parts\":[" + part + "]}";
}

// One row of the table: Name only labels a failure, while Expected is the complete dump, compared
// character for character.
struct TLoadCase {
    const char* Name;
    std::string Script;
    std::string Expected;
};

// The table is built on the first call and shared by the tests that walk it, so a new row is also
// loaded with an observer and joined into the file test's script.
const std::vector<TLoadCase>& LoadCases() {
    // Two rows worth tracing. Slot numbers round as values do, halves to even: slot 1.5 becomes 2,
    // so -4 replaces the 7 there, while 4.5 becomes 4. In "*VALUE 1e3 5" the 1 is read as the
    // slot, the word e3 then stands in the value's place, and the number read last, 1, is stored;
    // the 5 is left over.
    static const std::vector<TLoadCase> cases = {
        {"the example", ExampleScript,
         "{\"channels\":[{\"dots\":[{\"time\":1500,\"values\":[300]}]}],"
         "\"parts\":[{\"name\":\"Back1\",\"start\":0,\"stop\":6000,\"channels\":[1]}]}"},
        {"empty file", "", "{\"channels\":[],\"parts\":[]}"},
        {"value on the next line: the number read last, 0 at the start",
         "*CHANNELS { *CHANNEL { *DOT { *FRAME\n1500 } } }", OneDot("{\"time\":0,\"values\":[]}")},
        {"value on the next line: the number read last", Dot("*QUANTITY 1 *VALUE 1 7 *FRAME\n 1500"),
         OneDot("{\"time\":7,\"values\":[7]}")},
        {"a keyword in a value's place is the value", Part("*STOP 300 *START *NAME x"),
         OnePart("{\"name\":\"\",\"start\":300,\"stop\":300,\"channels\":[]}")},
        {"values rounded, halves to even",
         Dot("*QUANTITY 4 *VALUE 1 2.5 *VALUE 2 -0.4 *VALUE 3 3.5 *VALUE 4.5 -7.5"),
         OneDot("{\"time\":0,\"values\":[2,0,4,-8]}")},
        {"times unrounded", Dot("*FRAME 12.25"), OneDot("{\"time\":12.25,\"values\":[]}")},
        {"quantity rounded, negative counts as 0", Dot("*QUANTITY 2.5 *VALUE 2 9 *QUANTITY -3 *VALUE 1 4"),
         OneDot("{\"time\":0,\"values\":[]}")},
        {"quantity keeps values when it grows", Dot("*QUANTITY 1 *VALUE 1 5 *QUANTITY 3"),
         OneDot("{\"time\":0,\"values\":[5,0,0]}")},
        {"value indexes outside the quantity are ignored",
         Dot("*VALUE 1 5 *QUANTITY 2 *VALUE 3 9 *VALUE 0 1 *VALUE -2147483648 1 *VALUE 2 4"),
         OneDot("{\"time\":0,\"values\":[0,4]}")},
        {"channel slots outside the count are ignored",
         Part("*CHANNELS { *CHANNEL 1 3 *QUANTITY 2 *CHANNEL 2 7 *CHANNEL 3 1 *CHANNEL 1.5 -4 }"),
         OnePart("{\"name\":\"\",\"start\":0,\"stop\":0,\"channels\":[0,-4]}")},
        {"keywords are case-sensitive, but quoted ones count", Dot("*frame 5 \"*FRAME\" 6"),
         OneDot("{\"time\":6,\"values\":[]}")},
        {"a name in quotes keeps its spaces", Part("*NAME \"Back 1 'x'\""),
         OnePart("{\"name\":\"Back 1 'x'\",\"start\":0,\"stop\":0,\"channels\":[]}")},
        {"a name that is no word or string is empty", Part("*NAME 5 *START 1 *STOP 2"),
         OnePart("{\"name\":\"\",\"start\":1,\"stop\":2,\"channels\":[]}")},
        {"a second channel list numbers on",
         "*CHANNELS { *CHANNEL { *DOT { *FRAME 1 } } }\n*CHANNELS { *CHANNEL { *DOT { *FRAME 2 } } }",
         "{\"channels\":[{\"dots\":[{\"time\":1,\"values\":[]}]},{\"dots\":[{\"time\":2,\"values\":[]}]}],"
         "\"parts\":[]}"},
        {"keywords count between the keyword and its brace", "*CHANNELS *CHANNEL *DOT *FRAME 4 { } { } { }",
         OneDot("{\"time\":4,\"values\":[]}")},
        {"a brace in a value's place still counts", Part("*NAME { } *START 5 } *STOP 9"),
         OnePart("{\"name\":\"\",\"start\":5,\"stop\":0,\"channels\":[]}")},
        {"*PARTS closes the channel list however deep it is",
         "*CHANNELS { { *CHANNEL { *DOT { *FRAME 5 } }\n*PARTS { *PART { *NAME a } }",
         "{\"channels\":[{\"dots\":[{\"time\":5,\"values\":[]}]}],"
         "\"parts\":[{\"name\":\"a\",\"start\":0,\"stop\":0,\"channels\":[]}]}"},
        {"*PARTS inside a channel is ignored", "*CHANNELS { *CHANNEL { *PARTS { *PART { *NAME a } } } }",
         "{\"channels\":[{\"dots\":[]}],\"parts\":[]}"},
        {"a keyword that ends a nested block early is not read again by the enclosing one",
         "*CHANNELS { *CHANNEL } *PARTS { *PART { *NAME a } } }",
         "{\"channels\":[{\"dots\":[]}],\"parts\":[]}"},
        {"a '}' before the '{' ends the block one token later; a brace there counts outside",
         "*CHANNELS { *CHANNEL } { *DOT { *FRAME 1 } } } *PARTS { *PART { } }",
         "{\"channels\":[{\"dots\":[]}],\"parts\":[{\"name\":\"\",\"start\":0,\"stop\":0,\"channels\":[]}]}"},
        {"a stray '}' at top level ends the loading one token later",
         "*CHANNELS { *CHANNEL { } } }\n*PARTS { *PART { } }", "{\"channels\":[{\"dots\":[]}],\"parts\":[]}"},
        {"braces at top level are counted, nothing more", "{ } *PARTS { *PART { } }",
         OnePart("{\"name\":\"\",\"start\":0,\"stop\":0,\"channels\":[]}")},
        {"open blocks run to the end of the file and are kept", "*CHANNELS { *CHANNEL { *DOT { *FRAME 5",
         OneDot("{\"time\":5,\"values\":[]}")},
        // The lint reads the word ahead to name it; what is loaded must stay the same.
        {"a number running into a word is the number, then the word",
         Dot("*QUANTITY 1 *VALUE 1e3 5 *FRAME 0x10 *FRAME 7*QUANTITY 2"),
         OneDot("{\"time\":7,\"values\":[1,0]}")},
        {"a name running into a word is no name", Part("*NAME 3D *START 12abc *STOP 12:30"),
         OnePart("{\"name\":\"\",\"start\":12,\"stop\":12,\"channels\":[]}")},
        {"huge counts are limited",
         Dot("*QUANTITY 99999999999 *QUANTITY 1 *VALUE 1 1" + std::string(60, '0')),
         OneDot("{\"time\":0,\"values\":[1e999]}")},
    };
    return cases;
}

} // namespace

// Each script is loaded with and without an observer against the same expected text, which proves
// that watching does not alter the model. What the observer hears is not checked here.
TEST(TMp3SyncTokenizer, LoadsScripts) {
    for (const TLoadCase& c : LoadCases()) {
        EXPECT_EQ(Load(c.Script), c.Expected) << c.Name;
        TRecordingObserver observer;
        EXPECT_EQ(Load(c.Script, &observer), c.Expected) << c.Name << " (observed)";
    }
}

TEST(TMp3SyncTokenizer, ReadsFilesAndFailsOnUnreadableOnes) {
    // Every script of the table in one file, so that the file is read exactly as a stream is.
    std::string script;
    // The line break keeps one script's last token from running into the next one's first, and
    // puts carriage returns before the loader.
    for (const TLoadCase& c : LoadCases())
        script += c.Script + "\r\n";
    std::string path = ::testing::TempDir() + "vellum_sync_loader_test.nsk";
    {
        // The inner scope destroys the writing stream before the loader opens the same file by
        // name.
        TFileStream file(path, TFileMode::Create);
        file.WriteBuffer(script.data(), script.size());
    }
    TMp3SyncTokenizer loader(path);
    // Some rows leave their braces unbalanced, so the joined text has no model that could be
    // pieced together from the rows; loading the same bytes from memory supplies the expected one.
    EXPECT_EQ(Dump(loader.GetDemo()), Load(script));
    // Needed for more than tidiness: `path` is the missing file in the first row of the table
    // below.
    std::remove(path.c_str());

    // A file that cannot be read ends the program instead of loading as an empty script, at once and saying
    // why: missing, a directory (which opens but has no bytes), a FIFO (whose opening waits for a writer), a
    // symbolic link to itself, or one whose reading fails (nothing is mapped at address 0).
    const std::string directory = ::testing::TempDir();
    TFifoFile fifo(::testing::TempDir() + "vellum_sync_loader_fifo.nsk");
    // Without the FIFO its row would meet a missing file and get a different message, so the test
    // stops here.
    ASSERT_TRUE(fifo.IsMade());
    const std::string loop = ::testing::TempDir() + "vellum_sync_loader_loop.nsk";
    // A link left by an interrupted run would make symlink fail, since it does not replace an
    // existing name.
    std::remove(loop.c_str());
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    // The messages are compared whole. The last row relies on Linux: /proc/self/mem can be opened,
    // so the failure comes from the first read and names byte 0.
    const struct {
        std::string name, error;
    } unreadable[] = {
        {path, "Cannot open file " + path},
        {directory, "Cannot open file " + directory + ": a directory, not a file"},
        {fifo.GetPath(), "Cannot open file " + fifo.GetPath() + ": not a regular file"},
        {loop, "Cannot open file " + loop + ": too many levels of symbolic links"},
        {"/proc/self/mem", "Stream read error in /proc/self/mem at byte 0: Input/output error"},
    };
    for (const auto& c : unreadable) {
        SCOPED_TRACE(c.name);
        // The expected error has to be caught inside this callback: an exception leaving it would
        // destroy the helper's watchdog thread while still joinable, which terminates the program.
        EXPECT_TRUE(fifo.ReturnsWithoutWaiting([&] {
            try {
                // Constructing the loader is enough to read the file, so the error must come from
                // here, without any call to GetDemo.
                TMp3SyncTokenizer loader(c.name);
                ADD_FAILURE() << "loaded " << c.name;
            } catch (const EDemoError& error) {
                EXPECT_EQ(std::string(error.what()), c.error);
            }
        })) << "waited on the FIFO";
    }
    // Removes the link itself; the FIFO is removed by its own destructor.
    std::remove(loop.c_str());
}

TEST(TMp3SyncTokenizer, TellsTheObserverWhatItDid) {
    const std::string script = "*CHANNELS {\n"                                      // 1
                               "*CHANNEL {\n"                                       // 2
                               "*DOT { *QUANTITY 1 *VALUE 2 5 *FRAME\n"             // 3
                               "}\n"                                                // 4
                               "*DOT { *QUANTITY 1000000 *PART }\n"                 // 5
                               "}\n"                                                // 6
                               "*PARTS {\n"                                         // 7
                               "*PART } x *PART { *NAME\n"                          // 8
                               "*CHANNELS { *QUANTITY 1 *CHANNEL 2 1 } *START 1\n"; // 9
    TRecordingObserver observer;
    Load(script, &observer);
    // A channel is reported when it opens, before its dots; a dot or part only after its block has
    // ended, though with its opening line. Hence "end *DOT 3-4" comes before "dot 0.0 @3". At the
    // end of the file the open blocks end innermost first: the part, the part list, then the top
    // level.
    const std::vector<std::string> expected = {
        "channel 0 @2",
        "ignored *VALUE 2/1 @3",
        "missing *FRAME 5 @3",
        "end *DOT 3-4 closed 0",
        "dot 0.0 @3",
        "limited 1e+06->1024 @5",
        "stray *PART in *DOT @5",
        "end *DOT 5-5 closed 0",
        "dot 0.1 @5",
        "end *CHANNEL 2-6 closed 0",
        "end *CHANNELS 1-7 parts 0",
        "end *PART 8-8 early -1",
        "part 0 @8",
        "missing *NAME 0 @8",
        "ignored *CHANNEL 2/1 @9",
        "end *CHANNELS 9-9 closed 0",
        "end *PART 8-9 eof 1",
        "part 1 @8",
        "end *PARTS 7-9 eof 1",
        "end top 1-9 eof 0",
    };
    // Comparing the whole list also fails on an event too many, such as a report for the swallowed
    // x.
    EXPECT_EQ(observer.Events, expected);
}
