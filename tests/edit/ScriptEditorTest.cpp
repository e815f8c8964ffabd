// The script editor's writer: every kind of edit over the scripts the test suite holds reads back, through
// the demo's loader, as the model it means, with every byte it did not mean to change kept.
#include "edit/ScriptEditor.h"
#include "edit/NumberText.h"
#include "platform/Stream.h"
#include "sync/SyncLint.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Drives TScriptEditor with a table of edits, each made both through the editor and by hand on a
// copy of the model. The edited text is loaded again through LintSyncScript and compared with that
// copy, while a byte comparison with the old text shows that only the meant stretch changed. The
// undo and redo test runs the same table cumulatively on one editor. The remaining tests pin exact
// output, refusals and the form in which numbers are written.
TSyncDemo Load(const std::string& text) {
    TMemoryStream stream(text.data(), text.size());
    TSyncDemo demo;
    LintSyncScript(stream, demo);
    return demo;
}

// Compared field by field, so that a failure says where.
void ExpectSameModel(const TSyncDemo& expected, const TSyncDemo& actual) {
    // A failed ASSERT leaves only this function, not the calling test. It is needed before the
    // loops, which index both models by the expected one's sizes.
    ASSERT_EQ(expected.Channels.size(), actual.Channels.size());
    for (size_t c = 0; c < expected.Channels.size(); ++c) {
        const auto& x = expected.Channels[c].Dots;
        const auto& y = actual.Channels[c].Dots;
        ASSERT_EQ(x.size(), y.size()) << "channel " << c + 1;
        for (size_t d = 0; d < x.size(); ++d) {
            EXPECT_EQ(x[d].Time, y[d].Time) << "channel " << c + 1 << " dot " << d;
            EXPECT_EQ(x[d].GetValues(), y[d].GetValues()) << "channel " << c + 1 << " dot " << d;
        }
    }
    ASSERT_EQ(expected.Parts.size(), actual.Parts.size());
    for (size_t p = 0; p < expected.Parts.size(); ++p) {
        EXPECT_EQ(expected.Parts[p].Start, actual.Parts[p].Start) << "part " << p;
        EXPECT_EQ(expected.Parts[p].Stop, actual.Parts[p].Stop) << "part " << p;
        EXPECT_EQ(expected.Parts[p].Name, actual.Parts[p].Name) << "part " << p;
    }
}

// The bytes two texts share at their start and end: what lies between is all an edit changed.
struct TChange {
    // Begin is the same offset in both texts; OldEnd counts in the old text and NewEnd in the new
    // one. An insertion has OldEnd equal to Begin, a deletion NewEnd equal to Begin.
    size_t Begin, OldEnd, NewEnd;
};
TChange ChangeBetween(const std::string& before, const std::string& after) {
    size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    size_t suffix = 0;
    // The suffix may use only what the prefix left over, or the two would overlap and the ends
    // fall before Begin. From "aa" to "aaa" the prefix is 2 and the suffix 0, which gives {2, 2,
    // 3}: one letter inserted.
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return {prefix, before.size() - suffix, after.size() - suffix};
}

// The text with each number as "#": what must stay when only numbers change.
std::string Skeleton(const std::string& text) {
    std::string skeleton;
    for (char c : text) {
        const bool numeric = (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!numeric) {
            // A run of numeric characters adds a single mark, so a number may grow or shrink
            // without a difference: "*FRAME 96 " and "*FRAME 100.5 " both become "*FRAME # ".
            skeleton += c;
        } else if (skeleton.empty() || skeleton.back() != '#') {
            skeleton += '#';
        }
    }
    return skeleton;
}

size_t CountLines(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The lines of `after` that are not the line at the same place in `before` (texts of as many lines).
size_t ChangedLines(const std::string& before, const std::string& after) {
    auto split = [](const std::string& text) {
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
            lines.push_back(text.substr(start, at - start));
        // What follows the last line end counts as a line even when empty. "a\n" gives two lines
        // and "a" one, so a lost final line end shows up as a different count.
        lines.push_back(text.substr(start));
        return lines;
    };
    const auto a = split(before), b = split(after);
    // With differing line counts the places no longer correspond; SIZE_MAX cannot be mistaken for
    // a small count of changed lines.
    if (a.size() != b.size()) return SIZE_MAX;
    size_t changed = 0;
    for (size_t i = 0; i < a.size(); ++i)
        changed += a[i] != b[i];
    return changed;
}

struct THeldScript {
    const char* Name;
    std::string Text;
};

std::vector<THeldScript> HeldScripts() {
    // The scripts are read from the source tree, so a new corpus file is covered only once its
    // name is in the list below.
    const std::string root = VELLUM_SOURCE_DIR;
    std::vector<THeldScript> scripts;
    for (const char* name :
         {"assets/sync.nsk", "tests/fuzz/corpus/sync/example.nsk", "tests/fuzz/corpus/sync/channels.nsk",
          "tests/fuzz/corpus/sync/quirks.nsk", "tests/fuzz/corpus/sync/braces.nsk"}) {
        scripts.push_back({name, Slurp(root + "/" + name)});
    }
    // Layouts the held ones lack: line ends of CR LF, numbers with decimals and zero padding, a whole channel
    // on one line, dots spread over lines, a last line without a line end, an empty channel.
    scripts.push_back(
        {"crlf-decimals",
         "*CHANNELS {\r\n  *CHANNEL {\r\n    *DOT { *FRAME 0100.50 *QUANTITY 2 *VALUE 1 7 *VALUE 2 -3 }\r\n"
         "    *DOT { *FRAME 0200.00 *QUANTITY 2 *VALUE 1 8 }\r\n  }\r\n  *CHANNEL {\r\n  }\r\n}\r\n"
         "*PARTS {\r\n  *PART { *NAME Back1 *START .5 *STOP 6000. *CHANNELS { *QUANTITY 1 *CHANNEL 1 1 } "
         "}\r\n}\r\n"});
    scripts.push_back(
        {"one-line-channel",
         "*CHANNELS { *CHANNEL { *DOT { *FRAME 10 *QUANTITY 1 *VALUE 1 1 } *DOT { *FRAME 20 *QUANTITY 1 "
         "*VALUE 1 2 } } *CHANNEL {\n*DOT {\n  *FRAME 30\n  *QUANTITY 1\n  *VALUE 1 5\n}\n} }\n"
         "*PARTS { *PART { *NAME white *START 0 *STOP 100 *CHANNELS { *QUANTITY 1 *CHANNEL 1 1 } } }"});
    return scripts;
}

// One kind of edit: what it does to the editor and to a copy of the model, at a place chosen in the script.
struct TEditCase {
    // More than a label: the test over all scripts looks for "add" or "delete" at its start and
    // "more" anywhere in it to choose the byte checks. Rewording a kind can change what is
    // checked.
    const char* Kind;
    // Makes the edit; false when the script has nothing it applies to.
    std::function<bool(TScriptEditor&, TSyncDemo&, TEditResult&)> Make;
};

// The last dot of the first channel that has dots, and its time: moving it later or adding after it keeps
// the channel's order.
bool LastDot(const TSyncDemo& model, TDotRef& ref) {
    for (size_t c = 0; c < model.Channels.size(); ++c) {
        if (!model.Channels[c].Dots.empty()) {
            // Only the first channel with dots is considered, and "last" means last in script
            // order. When no channel has dots, ref stays as the caller passed it.
            ref = {static_cast<int>(c), static_cast<int>(model.Channels[c].Dots.size()) - 1};
            return true;
        }
    }
    return false;
}

// The indices are not checked, so ref must come from a model with the same layout. The reference
// dies when the channel's dots are inserted into or erased from.
TSyncDot& DotAt(TSyncDemo& model, TDotRef ref) {
    return model.Channels[static_cast<size_t>(ref.Channel)].Dots[static_cast<size_t>(ref.Dot)];
}

// An entry takes its place from the editor's model but applies it to `expected`, so the caller
// must pass a fresh copy of that model. An entry that does not apply returns false before it has
// changed either of them.
std::vector<TEditCase> EditCases() {
    return {
        {"move a dot",
         [](TScriptEditor& editor, TSyncDemo& expected, TEditResult& result) {
             TDotRef ref;
             if (!LastDot(editor.GetModel(), ref)) return false;
             const double time = DotAt(expected, ref).Time + 48;
             DotAt(expected, ref).Time = time;
             result = editor.MoveDot(ref, time);
             return true;
         }},
        {"move two dots together",
         [](TScriptEditor& editor, TSyncDemo& expected, TEditResult& result) {
             TDotRef ref;
             // The channel needs two dots. When the first channel with dots has a single one, the
             // case is skipped without trying later channels.
             if (!LastDot(editor.GetModel(), ref) || ref.Dot < 1) return false;
             const TDotRef before{ref.Channel, ref.Dot - 1};
             DotAt(expected, ref).Time += 12;
             // Both dots go by the same 12, so their order and distance stay and the two
             // references mean the same dots before and after.
             DotAt(expected, before).Time += 12;
             result = editor.MoveDots({before, ref}, 12);
             return true;
         }},
        {"add a dot",
         [](TScriptEditor& editor, TSyncDemo& expected, TEditResult& result) {
             TDotRef ref;
             if (!LastDot(editor.GetModel(), ref)) return false;
             TSyncDot dot;
             // 96 after the last dot, so that the push_back below puts the dot where the editor
             // must put it by time.
             dot.Time = DotAt(expected, ref).Time + 96;
             dot.SetQuantity(2);
             // SetValue counts from 0 where the script's *VALUE counts from 1: the 42 is written
             // as *VALUE 1 42 and the -7 as *VALUE 2 -7.
             dot.SetValue(0, 42);
             dot.SetValue(1, -7);
             auto& dots = expected.Channels[static_cast<size_t>(ref.Channel)].Dots;
             dots.push_back(dot);
             result = editor.AddDot(ref.Channel, dot.Time, {42, -7});
             return true;
         }},
        {"add a dot first in its channel",
         [](TScriptEditor& editor, TSyncDemo& expected, TEditResult& result) {
             TDotRef ref;
             if (!LastDot(editor.GetModel(), ref)) return false;
             auto& dots = expected.Channels[static_cast<size_t>(ref.Channel)].Dots;
             TSyncDot dot;
             dot.Time = dots.front().Time;
             // Every dot is looked at rather than trusting the first to be the earliest. With dots
             // at 768 and 1344 the time becomes 767, and a first dot at 0 gives -1, so negative
             // times occur here.
             for (const TSyncDot& other : dots)
                 dot.Time = std::min(dot.Time, other.Time - 1);
             dot.SetQuantity(1);
             dot.SetValue(0, 5);
             dots.insert(dots.begin(), dot);
             result = editor.AddDot(ref.Channel, dot.Time, {5});
             return true;
         }},
        {"delete a dot",
         [](TScriptEditor& editor, TSyncDemo& expected, TEditResult& result) {
             TDotRef ref;
             if (!LastDot(editor.GetModel(), ref)) return false;
             auto& dots = expected.Channels[static_cast<size_t>(ref.Channel)].Dots;
             dots.erase(dots.begin() + ref.Dot);
             // The erase above touched only the expected copy; ref still names the dot in the
             // editor's own model.
             result = editor.DeleteDots({ref});
             return true;
         }},
        {"change a dot's value",
         [](TScriptEditor& editor, TSyncDemo& expected, TEditResult& result) {
             TDotRef ref;
             if (!LastDot(editor.GetModel(), ref)) return false;
             TSyncDot& dot = DotAt(expected, ref);
             std::vector<float> values = dot.GetValues();
             // A dot without values has nothing to change, and values[0] below would be out of
             // range.
             if (values.empty()) return false;
             values[0] += 3;
             dot.SetValue(0, values[0]);
             result = editor.SetDotValues(ref, values);
             return true;
         }},
        {"give a dot one value more",
         [](TScriptEditor& editor, TSyncDemo& expected, TEditResult& result) {
             TDotRef ref;
             if (!LastDot(editor.GetModel(), ref)) return false;
             TSyncDot& dot = DotAt(expected, ref);
             std::vector<float> values = dot.GetValues();
             values.push_back(9);
             // The quantity is raised before the value is set, so that the new last index exists.
             // A dot with one value gets quantity 2 and the 9 at index 1.
             dot.SetQuantity(dot.Quantity + 1);
             dot.SetValue(dot.Quantity - 1, 9);
             result = editor.SetDotValues(ref, values);
             return true;
         }},
        {"move a window's edges",
         [](TScriptEditor& editor, TSyncDemo& expected, TEditResult& result) {
             for (size_t p = 0; p < expected.Parts.size(); ++p) {
                 TPart& part = expected.Parts[p];
                 // Takes the first part whose window is open. Start moves by 1 and stop by 24, so
                 // the window grows by 23 and cannot close, which lint would refuse.
                 if (!(part.Start < part.Stop)) continue;
                 part.Start += 1;
                 part.Stop += 24;
                 result = editor.SetPartWindow(static_cast<int>(p), part.Start, part.Stop);
                 return true;
             }
             return false;
         }},
    };
}

TEST(ScriptEditor, EveryKindOfEditOverTheHeldScriptsReadsBackAsMeantAndKeepsTheOtherBytes) {
    for (const THeldScript& script : HeldScripts()) {
        ASSERT_FALSE(script.Text.empty()) << script.Name;
        for (const TEditCase& edit : EditCases()) {
            SCOPED_TRACE(std::string(script.Name) + ": " + edit.Kind);
            // A new editor for each case, so the byte comparison below is against the held text
            // and not against an earlier edit's result.
            TScriptEditor editor(script.Text);
            TSyncDemo expected = editor.GetModel();
            TEditResult result;
            // Not every script has a place for every edit; such a pair is passed over, not failed.
            if (!edit.Make(editor, expected, result)) continue;
            ASSERT_TRUE(result.Done) << result.Refusal;
            const std::string& after = editor.GetText();
            // Two separate promises: the written text loads as the meant model, and the model the
            // editor keeps in memory agrees with it.
            ExpectSameModel(expected, Load(after));
            ExpectSameModel(expected, editor.GetModel());

            // What changed is one stretch, and nothing the edit did not mean.
            const TChange change = ChangeBetween(script.Text, after);
            const std::string removed = script.Text.substr(change.Begin, change.OldEnd - change.Begin);
            const std::string inserted = after.substr(change.Begin, change.NewEnd - change.Begin);
            const std::string kind = edit.Kind;
            if (kind.rfind("add", 0) == 0) {
                EXPECT_TRUE(removed.empty() || inserted.find("*DOT") != std::string::npos) << removed;
                // The stretch need not begin at the new dot. A dot at 20.0 put before one at 30.0
                // shares its opening "*DOT { *FRAME " with the old text, so the stretch starts at
                // "20.0" and runs on through the next dot's opening. It holds a *DOT either way.
                EXPECT_NE(inserted.find("*DOT"), std::string::npos) << inserted;
            } else if (kind.rfind("delete", 0) == 0) {
                EXPECT_NE(removed.find("*DOT"), std::string::npos) << removed;
                EXPECT_TRUE(inserted.empty()) << inserted;
            } else {
                // Numbers only, save for a *VALUE entry a new value needs: every other byte stays.
                if (removed.empty() && inserted.find("*FRAME") != std::string::npos) {
                    // A dot whose *FRAME was no number gets one of its own.
                    EXPECT_EQ(Skeleton(inserted), "*FRAME # ") << inserted;
                } else if (kind.find("more") == std::string::npos) {
                    // Whole texts are compared because the changed stretch can be part of a
                    // number: from 1344 to 1392 only "44" becomes "92". With two numbers changed
                    // it also spans the untouched bytes between them.
                    EXPECT_EQ(Skeleton(script.Text), Skeleton(after));
                } else {
                    EXPECT_NE(inserted.find("*VALUE"), std::string::npos) << inserted;
                }
                // A *VALUE or *FRAME entry that had to be added goes into an existing line, so the
                // number of line ends stays the same here too.
                EXPECT_EQ(CountLines(script.Text), CountLines(after));
            }
        }
    }
}

TEST(ScriptEditor, MovingOneDotChangesExactlyOneLineInTheNumbersForm) {
    const std::string text = Slurp(std::string(VELLUM_SOURCE_DIR) + "/assets/sync.nsk");
    TScriptEditor editor(text);
    // References count from 0, so {1, 3} is the fourth dot of channel 2, the channel that lint's
    // messages call 2.
    ASSERT_TRUE(editor.MoveDot({1, 3}, editor.GetModel().Channels[1].Dots[3].Time + 24));
    EXPECT_EQ(1u, ChangedLines(text, editor.GetText()));
    // The dot stood at 2448, and 2448 + 24 is written as 2472 without decimals, as whole numbers
    // are in this script.
    EXPECT_NE(editor.GetText().find("*DOT { *FRAME 2472 *QUANTITY 1 *VALUE 1 10 }\n"), std::string::npos);
}

TEST(ScriptEditor, NewDotTakesItsNeighboursLayout) {
    const std::string text =
        "*CHANNELS {\r\n\t*CHANNEL {\r\n\t\t*DOT { *FRAME 10.0 *QUANTITY 1 *VALUE 1 4 }  \r\n"
        "\t\t*DOT { *FRAME 30.0 *QUANTITY 1 *VALUE 1 4 }\r\n\t}\r\n}\r\n";
    TScriptEditor editor(text);
    TEditResult result = editor.AddDot(0, 20, {6});
    ASSERT_TRUE(result) << result.Refusal;
    EXPECT_EQ(1, result.Added.Dot);
    // The new line has the tabs, the CR LF, the one decimal of "20.0" and even the two spaces
    // after the brace, which only the dot before it has.
    EXPECT_EQ("*CHANNELS {\r\n\t*CHANNEL {\r\n\t\t*DOT { *FRAME 10.0 *QUANTITY 1 *VALUE 1 4 }  \r\n"
              "\t\t*DOT { *FRAME 20.0 *QUANTITY 1 *VALUE 1 6 }  \r\n"
              "\t\t*DOT { *FRAME 30.0 *QUANTITY 1 *VALUE 1 4 }\r\n\t}\r\n}\r\n",
              editor.GetText());
}

TEST(ScriptEditor, LintRefusalLeavesTextAndModelAndGivesTheLintsWords) {
    const std::string text = Slurp(std::string(VELLUM_SOURCE_DIR) + "/assets/sync.nsk");
    struct TCase {
        const char* What;
        std::function<TEditResult(TScriptEditor&)> Edit;
        // Only a part of the refusal is looked for; some messages go on with a line number, which
        // would tie the test to the script's layout.
        const char* Words;
    } cases[] = {
        {"a dot moved past its neighbour",
         [](TScriptEditor& e) {
             // The dot before stands at 2400 too, so this pins that an equal time is refused, not
             // only an earlier one.
             return e.MoveDot({1, 3}, 2400);
         },
         "dot at 2400 on channel 2 is not later than the dot at 2400 on line"},
        {"a window closed before it opens", [](TScriptEditor& e) { return e.SetPartWindow(3, 768, 700); },
         "part \"Back1\" window 768..700 is never active (start >= stop)"},
        {"a dot added onto another's time", [](TScriptEditor& e) { return e.AddDot(0, 768, {1}); },
         "is not later than the dot at 768 on line"},
        {"a dot without values",
         [](TScriptEditor& e) {
             return e.SetDotValues({0, 0}, {});
         },
         "has no values"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TScriptEditor editor(text);
        // A copy, not a reference, since the edit below acts on the editor's own model and the
        // comparison would otherwise prove nothing.
        const TSyncDemo before = editor.GetModel();
        const TEditResult result = c.Edit(editor);
        EXPECT_FALSE(result.Done);
        EXPECT_NE(result.Refusal.find(c.Words), std::string::npos) << result.Refusal;
        // Must stop the test here when it fails, because the next line reads the first finding.
        ASSERT_FALSE(result.Findings.empty());
        EXPECT_TRUE(result.Findings[0].Error);
        EXPECT_EQ(text, editor.GetText());
        ExpectSameModel(before, editor.GetModel());
        // A refused edit must leave no undo step, or the user would undo something that never
        // happened.
        EXPECT_FALSE(editor.CanUndo());
    }
}

TEST(ScriptEditor, UndoAndRedoGiveBackTheExactBytes) {
    for (const THeldScript& script : HeldScripts()) {
        SCOPED_TRACE(script.Name);
        TScriptEditor editor(script.Text);
        std::vector<std::string> versions{script.Text};
        // Unlike the test over single edits, one editor carries all of them, so each edit starts
        // from the text the last one left.
        for (const TEditCase& edit : EditCases()) {
            TSyncDemo expected = editor.GetModel();
            TEditResult result;
            // Only edits that went through add a version. Versions and undo steps must match one
            // to one for the walks below.
            if (edit.Make(editor, expected, result) && result.Done) versions.push_back(editor.GetText());
        }
        ASSERT_GE(versions.size(), 2u);
        EXPECT_TRUE(editor.IsModified());
        // The test and decrement in one keep the unsigned index from wrapping: with four versions
        // v takes 2, 1 and 0, and the loop ends.
        for (size_t v = versions.size() - 1; v-- > 0;) {
            ASSERT_TRUE(editor.Undo());
            EXPECT_EQ(versions[v], editor.GetText());
        }
        EXPECT_FALSE(editor.Undo());
        // Back at the starting text the script counts as unmodified, although redo steps remain.
        EXPECT_FALSE(editor.IsModified());
        for (size_t v = 1; v < versions.size(); ++v) {
            ASSERT_TRUE(editor.Redo());
            EXPECT_EQ(versions[v], editor.GetText());
        }
        EXPECT_FALSE(editor.Redo());
        // Undo and redo must carry the model along with the text; this compares it with a fresh
        // load of the last version.
        ExpectSameModel(Load(versions.back()), editor.GetModel());
    }
}

TEST(NumberForm, WritesInTheFormTheNumberHadWhereItCanHoldTheValue) {
    // The written form gives way only where the value needs it. 96 in the form of "0768" is padded
    // to four digits, 1.5 in the form of "768.00" to two decimals, while 800.25 in the form of
    // "768" gains decimals. A third stops at six.
    struct {
        const char* Written;
        double Value;
        const char* Expected;
    } cases[] = {
        {"768", 800, "800"},
        {"768", 800.25, "800.25"},
        {"768.0", 800, "800.0"},
        {"768.00", 1.5, "1.50"},
        {"0768", 96, "0096"},
        {".5", 0.25, ".25"},
        {"3.", 4, "4."},
        {"-2", 5, "5"},
        {"5", -3, "-3"},
        {"7", 0.1, "0.1"},
        {"10", 1.0 / 3, "0.333333"},
    };
    for (const auto& c : cases) {
        const std::string written = TNumberForm::Of(c.Written).Write(c.Value);
        EXPECT_EQ(c.Expected, written) << c.Written << " <- " << c.Value;
    }
    // Infinity has no form in a script, and the empty text is how Write says so.
    EXPECT_EQ("", TNumberForm::Of("1").Write(INFINITY));
    // An exact comparison on purpose: the text must read as the same double that the compiler
    // makes of the literal.
    EXPECT_EQ(0.1, ReadNumberText("0.1"));
    EXPECT_EQ(-0.5, ReadNumberText("-.5"));
}

} // namespace
