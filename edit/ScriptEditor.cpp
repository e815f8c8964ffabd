// Each edit is a list of splices on the text; the result is read again by the demo's loader and must give
// exactly the model the edit means, and no lint error the text did not have, before it is taken.
#include "edit/ScriptEditor.h"

#include "edit/NumberText.h"
#include "platform/Stream.h"
#include "sync/Tokenizers.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <map>
#include <set>

namespace {

// What the loader keeps of a value.
float LoadedValue(double value) {
    const double rounded = RoundHalfEven(value);
    // Out-of-range values are turned into infinities by hand, because converting a double beyond
    // float's range is undefined in C++.
    if (rounded > FLT_MAX) return INFINITY;
    if (rounded < -FLT_MAX) return -INFINITY;
    return static_cast<float>(rounded);
}

// A count is rounded and then held within 0 .. MaxQuantity, so -3 counts as 0.
int32_t StoredQuantity(double value) {
    const int32_t count = RoundToInt32(value);
    return count < 0 ? 0 : count > TMp3SyncTokenizer::MaxQuantity ? TMp3SyncTokenizer::MaxQuantity : count;
}

// Times and values are compared exactly, with no tolerance. Each edit must therefore build its
// expected model from the numbers as they read back from the written text, not from the numbers it
// was asked for.
bool SameModel(const TSyncDemo& a, const TSyncDemo& b) {
    if (a.Channels.size() != b.Channels.size() || a.Parts.size() != b.Parts.size()) return false;
    for (size_t c = 0; c < a.Channels.size(); ++c) {
        const std::vector<TSyncDot>& x = a.Channels[c].Dots;
        const std::vector<TSyncDot>& y = b.Channels[c].Dots;
        if (x.size() != y.size()) return false;
        for (size_t d = 0; d < x.size(); ++d) {
            if (x[d].Time != y[d].Time || x[d].Quantity != y[d].Quantity ||
                x[d].GetValues() != y[d].GetValues())
                return false;
        }
    }
    for (size_t p = 0; p < a.Parts.size(); ++p) {
        const TPart& x = a.Parts[p];
        const TPart& y = b.Parts[p];
        if (x.Name != y.Name || x.Start != y.Start || x.Stop != y.Stop ||
            x.GetChannelNumbers() != y.GetChannelNumbers())
            return false;
    }
    return true;
}

std::vector<TSyncFinding> Lint(const std::string& text) {
    TMemoryStream stream(text.data(), text.size());
    return LintSyncScript(stream);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Begin is included and End is not. The span must be a real one: a negative Begin would turn into
// a huge position and make substr throw.
std::string Slice(const std::string& text, const TNumberSpan& span) {
    return text.substr(static_cast<size_t>(span.Begin), static_cast<size_t>(span.End - span.Begin));
}

// The form a dot's time is written in: its *FRAME number's, or a plain one where it has none.
TNumberForm FrameForm(const std::string& text, const TDotLayout& dot) {
    // This must pick the same *FRAME that DotSplices rewrites, the last one, since MoveDots and
    // AddDot use this form to predict the time that will be loaded.
    return dot.Frames.empty() ? TNumberForm() : TNumberForm::Of(Slice(text, dot.Frames.back()));
}

// Where a block stands among the lines: alone on its lines (blanks around it only) or sharing them.
struct TLinePlace {
    bool Alone = false;
    // Only when Alone is set are these whole lines; otherwise LineBegin is just where the blanks
    // before the block start.
    int64_t LineBegin = 0, LineEnd = 0; // the whole lines, their line break included
    // The blanks before the block, the blanks after it, and the line break that follows, which is
    // empty when there is none.
    std::string Indent, Trailing, Break;
};

// Widens the block over the blanks on both sides, then looks for line breaks there. In "a\n  X
// \nb" the block X is 4..5: the blanks reach back to 2 and on to 6, the break ends at 7, so the
// lines are 2..7, with an indent of two and one trailing blank.
TLinePlace PlaceOf(const std::string& text, int64_t begin, int64_t end) {
    TLinePlace place;
    int64_t b = begin;
    while (b > 0 && IsBlank(text[static_cast<size_t>(b - 1)]))
        --b;
    int64_t e = end;
    const int64_t size = static_cast<int64_t>(text.size());
    while (e < size && IsBlank(text[static_cast<size_t>(e)]))
        ++e;
    const bool startsLine =
        b == 0 || text[static_cast<size_t>(b - 1)] == '\n' || text[static_cast<size_t>(b - 1)] == '\r';
    int64_t breakEnd = e;
    // "\r\n", "\n" and a lone "\r" are each taken as one break.
    if (e < size && text[static_cast<size_t>(e)] == '\r') ++breakEnd;
    if (breakEnd < size && text[static_cast<size_t>(breakEnd)] == '\n') ++breakEnd;
    // The end of the text ends a line too, but then Break is empty, and callers have to supply or
    // remove a break themselves.
    const bool endsLine = breakEnd > e || e == size;
    place.Alone = startsLine && endsLine;
    place.LineBegin = b;
    place.LineEnd = breakEnd;
    place.Indent = text.substr(static_cast<size_t>(b), static_cast<size_t>(begin - b));
    place.Trailing = text.substr(static_cast<size_t>(end), static_cast<size_t>(e - end));
    place.Break = text.substr(static_cast<size_t>(e), static_cast<size_t>(breakEnd - e));
    return place;
}

// The first line break the text uses, for a block that needs one where its neighbour had none.
std::string FirstBreak(const std::string& text) {
    const size_t at = text.find_first_of("\r\n");
    if (at == std::string::npos) return "\n";
    if (text[at] == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? "\r\n" : "\r";
    return "\n";
}

// The words with every run of digits as "#": the same finding about a moved dot or window.
std::string Masked(const std::string& text) {
    std::string masked;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            // Only the first digit of a run adds a "#", so "at 340.5" and "at 12.25" both become
            // "at #.#".
            if (masked.empty() || masked.back() != '#') masked += '#';
        } else {
            masked += text[i];
        }
    }
    return masked;
}

// Gives the errors of `after` that no error of `before` accounts for, in two passes: first by the
// exact words, then by the words with their numbers masked. Each old error excuses one new one at
// most. With "dot 3 late" before and "dot 4 late" and "dot 5 late" after, the first is excused and
// the second is returned as new.
std::vector<TSyncFinding> NewErrors(const std::vector<TSyncFinding>& before,
                                    const std::vector<TSyncFinding>& after) {
    std::multiset<std::string> exact, masked;
    for (const TSyncFinding& finding : before) {
        if (finding.Error) exact.insert(finding.Text);
    }
    std::vector<TSyncFinding> left;
    for (const TSyncFinding& finding : after) {
        if (!finding.Error) continue;
        // Exact matches are used up first, so that an unchanged error does not lose its partner to
        // another one that differs only in its numbers.
        auto seen = exact.find(finding.Text);
        if (seen != exact.end()) {
            exact.erase(seen);
        } else {
            left.push_back(finding);
        }
    }
    for (const std::string& text : exact)
        masked.insert(Masked(text));
    std::vector<TSyncFinding> added;
    for (TSyncFinding& finding : left) {
        auto seen = masked.find(Masked(finding.Text));
        if (seen != masked.end()) {
            masked.erase(seen);
        } else {
            added.push_back(std::move(finding));
        }
    }
    return added;
}

std::string Join(const std::vector<TSyncFinding>& findings) {
    std::string text;
    for (const TSyncFinding& finding : findings) {
        if (!text.empty()) text += "; ";
        text += finding.Text;
    }
    return text;
}

} // namespace

TScriptEditor::TScriptEditor(std::string text) {
    Take(std::move(text));
    // Copied from Text, as the parameter was moved away by Take.
    SavedText = Text;
}

// Sets the text and everything derived from it together. Layout holds byte positions in Text, so
// the text must not change without being read again. Nothing is compared or refused here, and the
// undo lists are left to the caller.
void TScriptEditor::Take(std::string text) {
    Text = std::move(text);
    Layout = TScriptLayout::Read(Text, Model);
    Findings = Lint(Text);
}

// Starts over with another text, which counts as saved. The undo and redo texts belong to the old
// one and are dropped.
void TScriptEditor::Replace(std::string text) {
    Take(std::move(text));
    SavedText = Text;
    UndoTexts.clear();
    RedoTexts.clear();
}

// Whole texts are kept rather than splices, so going back is reading the earlier text again.
// SavedText stays as it is.
bool TScriptEditor::Undo() {
    if (UndoTexts.empty()) return false;
    RedoTexts.push_back(std::move(Text));
    // The text is moved out before pop_back destroys the element it lies in.
    std::string previous = std::move(UndoTexts.back());
    UndoTexts.pop_back();
    Take(std::move(previous));
    return true;
}

// The mirror of Undo. There is something to redo only until the next accepted edit, as Apply
// clears RedoTexts.
bool TScriptEditor::Redo() {
    if (RedoTexts.empty()) return false;
    UndoTexts.push_back(std::move(Text));
    std::string next = std::move(RedoTexts.back());
    RedoTexts.pop_back();
    Take(std::move(next));
    return true;
}

TEditResult TScriptEditor::Refuse(std::string why) {
    TEditResult result;
    result.Refusal = std::move(why);
    return result;
}

// The pointer leads into Layout and is good only until Take or Apply replaces it. Model is read
// together with Layout, so after this check the callers use the same indexes on Model too.
const TDotLayout* TScriptEditor::FindDot(TDotRef dot) const {
    if (dot.Channel < 0 || static_cast<size_t>(dot.Channel) >= Layout.Channels.size()) return nullptr;
    const std::vector<TDotLayout>& dots = Layout.Channels[static_cast<size_t>(dot.Channel)].Dots;
    if (dot.Dot < 0 || static_cast<size_t>(dot.Dot) >= dots.size()) return nullptr;
    return &dots[static_cast<size_t>(dot.Dot)];
}

// The way every edit takes effect. The splices carry positions in the current Text, and `expected`
// is the model the edit means to reach. All work is done on copies, so a refusal at any step
// leaves text, model, layout and undo lists untouched.
TEditResult TScriptEditor::Apply(std::vector<TSplice> splices, const TSyncDemo& expected) {
    // Sorted from the back, so that a replacement of another length does not shift the positions
    // still to come: rewriting 40..43 leaves 10..12 where it was. At the same Begin the longer
    // splice goes first; an insertion at 10 then still passes the overlap check after a rewrite of
    // 10..15, and lands before it.
    std::sort(splices.begin(), splices.end(), [](const TSplice& a, const TSplice& b) {
        return a.Begin != b.Begin ? a.Begin > b.Begin : a.End > b.End;
    });
    std::string text = Text;
    int64_t limit = static_cast<int64_t>(text.size());
    for (const TSplice& splice : splices) {
        if (splice.End > limit) return Refuse("the edit's rewrites overlap");
        text.replace(static_cast<size_t>(splice.Begin), static_cast<size_t>(splice.End - splice.Begin),
                     splice.Text);
        // What lies from here on is already rewritten; the next splice has to end at or before
        // this point.
        limit = splice.Begin;
    }
    TSyncDemo loaded;
    TScriptLayout layout = TScriptLayout::Read(text, loaded);
    if (!SameModel(loaded, expected)) {
        return Refuse(
            "the script is written here in a way this edit cannot rewrite in place; edit it in a text "
            "editor");
    }
    std::vector<TSyncFinding> findings = Lint(text);
    // Errors the text had already are no reason to refuse, even where the edit changed a number in their
    // words; new ones are.
    TEditResult result;
    result.Findings = NewErrors(Findings, findings);
    if (!result.Findings.empty()) {
        result.Refusal = Join(result.Findings);
        return result;
    }
    // Nothing refuses the edit from here on. The old text becomes the undo step, and the redo
    // texts go, since they followed from a text that has now been left.
    UndoTexts.push_back(std::move(Text));
    RedoTexts.clear();
    Text = std::move(text);
    Model = std::move(loaded);
    Layout = std::move(layout);
    Findings = std::move(findings);
    result.Done = true;
    return result;
}

// Collects the splices that give one dot a new time, new values or both; a null `time` or `values`
// leaves that side alone. `origin` is subtracted from the positions: 0 for splices on the whole
// text, the block's start for splices on a copy of the block. `current` is the dot as the model
// has it before the edit. On false, `out` may already hold some splices, so the caller must drop
// it.
bool TScriptEditor::DotSplices(const std::string& text, const TDotLayout& dot, int64_t origin,
                               const double* time, const std::vector<float>* values, const TSyncDot& current,
                               std::vector<TSplice>& out, std::string& why) const {
    auto rewrite = [&](const TNumberSpan& span, double value, double loaded) {
        if (loaded == span.Value) return; // the text holds it already: its bytes stay
        out.push_back(
            {span.Begin - origin, span.End - origin, TNumberForm::Of(Slice(text, span)).Write(value)});
    };
    if (time) {
        if (dot.Frames.empty()) {
            // Its time is some other number the loader read last: a *FRAME of its own goes last in its
            // block, where it counts.
            const std::string written = TNumberForm().Write(*time);
            if (dot.How != TSyncBlockEnd::Closed || written.empty()) {
                why = "the dot has no *FRAME number to rewrite, nor a closed block to write one into";
                return false;
            }
            // End lies just past the closing brace, so End - 1 puts the text right before the
            // brace, and the space at its end keeps the two apart.
            out.push_back({dot.End - 1 - origin, dot.End - 1 - origin, "*FRAME " + written + " "});
        }
    }
    if (time && !dot.Frames.empty()) {
        const TNumberSpan& frame = dot.Frames.back();
        // The comparison is made with the number as it will read back. Moving "100" to 100.0000001
        // gives "100.000000" after six decimals, which still reads as 100, so the bytes stay as
        // they are.
        const std::string written = TNumberForm::Of(Slice(text, frame)).Write(*time);
        if (written.empty()) {
            why = "a time must be a finite number";
            return false;
        }
        rewrite(frame, *time, ReadNumberText(written));
    }
    if (!values) return true;

    const int32_t n = static_cast<int32_t>(values->size());
    if (n > TMp3SyncTokenizer::MaxQuantity) {
        why = "a dot holds at most " + std::to_string(TMp3SyncTokenizer::MaxQuantity) + " values";
        return false;
    }
    for (float value : *values) {
        if (!std::isfinite(value)) {
            why = "a value must be a finite number";
            return false;
        }
    }
    // Of several *QUANTITY numbers the last one counts, as with *FRAME.
    const TNumberSpan* quantity = dot.Quantities.empty() ? nullptr : &dot.Quantities.back();
    std::string appended;
    // Where the appended text goes. It stays -1 only with no *QUANTITY and no values wanted, and
    // then nothing is appended.
    int64_t anchor = -1;
    if (quantity) {
        // Compared with the model's count and not with the number in the text, so a number that
        // was rounded or clamped on loading is left alone while the count stays the same.
        if (n != current.Quantity) rewrite(*quantity, n, n);
        anchor = quantity->End;
    } else if (n > 0) {
        if (dot.Frames.empty()) {
            why = "the dot has neither *FRAME nor *QUANTITY to write its values after";
            return false;
        }
        anchor = dot.Frames.back().End;
        appended = " *QUANTITY " + std::to_string(n);
    }
    // Which entry gives each value once the count is n: the last that is read and survives the counts read
    // after it.
    std::map<int32_t, const TValueEntry*> effective;
    // These keep the forms of the last complete entry, so that appended entries look like their
    // neighbours: after "*VALUE 02 0.50" a third value of 1.5 is written as "*VALUE 03 1.50". With
    // no entry they are plain.
    TNumberForm indexForm, valueForm;
    for (const TValueEntry& entry : dot.Values) {
        // An entry without both its numbers has nothing to rewrite.
        if (entry.Index.Begin < 0 || entry.Value.Begin < 0) continue;
        indexForm = TNumberForm::Of(Slice(text, entry.Index));
        valueForm = TNumberForm::Of(Slice(text, entry.Value));
        const int32_t index = RoundToInt32(entry.Index.Value);
        // Without a *QUANTITY in the block, the count is inserted after the last *FRAME, and all
        // entries are treated as standing after it.
        const bool afterCount = !quantity || entry.Index.Begin > quantity->Begin;
        if (afterCount && (index < 1 || index > n)) {
            // It would be ignored (or it set a value the dot no longer has): it goes.
            int64_t begin = entry.Index.Begin;
            while (begin > 0 && IsBlank(text[static_cast<size_t>(begin - 1)]))
                --begin;
            // Only spaces and tabs may lie between the keyword and its index. With a line break
            // there, or another spelling, the edit is refused rather than cutting at a guessed
            // place.
            if (begin < 6 || text.compare(static_cast<size_t>(begin - 6), 6, "*VALUE") != 0) {
                why = "a *VALUE entry of the dot cannot be told apart from its keyword";
                return false;
            }
            begin -= 6;
            // The blanks before the keyword go too, so that no gap is left behind.
            while (begin > 0 && IsBlank(text[static_cast<size_t>(begin - 1)]))
                --begin;
            out.push_back({begin - origin, entry.Value.End - origin, ""});
            continue;
        }
        // An entry before the last count is used only if the loader applied it; one after it has
        // just passed the range check for the new count.
        bool survives = afterCount || entry.Applied;
        // A smaller count read after the entry has dropped its value. In "*VALUE 5 1 *QUANTITY 3
        // *QUANTITY 8" the fifth value is lost at the 3, so rewriting that entry would change
        // nothing. The last count is left out here, because it will become n.
        for (const TNumberSpan& count : dot.Quantities) {
            if (&count != quantity && count.Begin > entry.Index.Begin && StoredQuantity(count.Value) < index)
                survives = false;
        }
        // A later entry for the same index replaces an earlier one in the map.
        if (survives && index >= 1 && index <= n) effective[index] = &entry;
        // Entries that give no value still push the anchor on, so that appended entries come after
        // them and win.
        if (index >= 1 && index <= n) anchor = std::max(anchor, entry.Value.End);
    }
    for (int32_t i = 1; i <= n; ++i) {
        // What the loader would keep is what gets compared and written. A value such as "0.50"
        // that already loads as wanted keeps its bytes.
        const float wanted = LoadedValue((*values)[static_cast<size_t>(i - 1)]);
        auto found = effective.find(i);
        if (found != effective.end()) {
            const TNumberSpan& span = found->second->Value;
            const std::string written = TNumberForm::Of(Slice(text, span)).Write(wanted);
            if (LoadedValue(span.Value) != wanted)
                out.push_back({span.Begin - origin, span.End - origin, written});
        } else if (wanted != 0.0f) {
            // A zero without an entry is not written; it relies on an unset value loading as 0,
            // which Apply's model check confirms.
            appended += " *VALUE " + indexForm.Write(i) + " " + valueForm.Write(wanted);
        }
    }
    if (!appended.empty()) {
        // After the values where they end the block; else last in it, so that no number the block reads
        // after them changes (a broken "*FRAME" takes the number read last).
        int64_t next = anchor;
        // Looks past all white space, line breaks included, to see whether the closing brace comes
        // next.
        while (next < static_cast<int64_t>(text.size()) &&
               std::isspace(static_cast<unsigned char>(text[static_cast<size_t>(next)])))
            ++next;
        if (next < static_cast<int64_t>(text.size()) && text[static_cast<size_t>(next)] != '}' &&
            dot.How == TSyncBlockEnd::Closed) {
            // Right before the brace the separating space is needed behind the text and not in
            // front: " *VALUE 3 1" becomes "*VALUE 3 1 ".
            anchor = dot.End - 1;
            appended = appended.substr(1) + " ";
        }
        out.push_back({anchor - origin, anchor - origin, appended});
    }
    return true;
}

// Turns the wanted time into a distance and leaves the rest to MoveDots. The dot has to be found
// first, as the model is indexed with it unchecked.
TEditResult TScriptEditor::MoveDot(TDotRef dot, double time) {
    const TDotLayout* layout = FindDot(dot);
    if (!layout) return Refuse("there is no such dot");
    return MoveDots(
        {dot},
        time - Model.Channels[static_cast<size_t>(dot.Channel)].Dots[static_cast<size_t>(dot.Dot)].Time);
}

// Moves all the dots in one Apply: one undo step, and one refused dot refuses them all. The set
// drops repeats, so a dot listed twice moves once. A dot keeps its index and its place in the text
// even where its new time passes a neighbour's.
TEditResult TScriptEditor::MoveDots(const std::vector<TDotRef>& dots, double delta) {
    std::set<TDotRef> unique(dots.begin(), dots.end());
    std::vector<TSplice> splices;
    TSyncDemo expected = Model;
    for (const TDotRef& ref : unique) {
        const TDotLayout* layout = FindDot(ref);
        if (!layout) return Refuse("there is no such dot");
        TSyncDot& dot =
            expected.Channels[static_cast<size_t>(ref.Channel)].Dots[static_cast<size_t>(ref.Dot)];
        const double time = dot.Time + delta;
        std::string why;
        if (!DotSplices(Text, *layout, 0, &time, nullptr, dot, splices, why)) return Refuse(why);
        // The expected time is the written number read back, not the sum: "100" moved by a third
        // is written as "100.333333", and that is what the loader will see. DotSplices has already
        // refused times that are not finite.
        dot.Time = ReadNumberText(FrameForm(Text, *layout).Write(time));
    }
    return Apply(std::move(splices), expected);
}

TEditResult TScriptEditor::SetDotValues(TDotRef ref, const std::vector<float>& values) {
    const TDotLayout* layout = FindDot(ref);
    if (!layout) return Refuse("there is no such dot");
    TSyncDemo expected = Model;
    TSyncDot& dot = expected.Channels[static_cast<size_t>(ref.Channel)].Dots[static_cast<size_t>(ref.Dot)];
    std::vector<TSplice> splices;
    std::string why;
    if (!DotSplices(Text, *layout, 0, nullptr, &values, dot, splices, why)) return Refuse(why);
    // Built apart and assigned last, because DotSplices above still needed the old count in `dot`.
    TSyncDot changed;
    changed.Time = dot.Time;
    changed.SetQuantity(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        changed.SetValue(static_cast<int32_t>(i), LoadedValue(values[i]));
    dot = changed;
    return Apply(std::move(splices), expected);
}

// Writes a new dot by copying the block of an existing one and rewriting its time and values, so
// that it follows the script's layout. Then it finds a place for it beside a dot of the channel
// and lets Apply check the result.
TEditResult TScriptEditor::AddDot(int channel, double time, const std::vector<float>& values) {
    if (channel < 0 || static_cast<size_t>(channel) >= Model.Channels.size())
        return Refuse("channel " + std::to_string(channel + 1) + " does not exist");
    const std::vector<TSyncDot>& dots = Model.Channels[static_cast<size_t>(channel)].Dots;
    const std::vector<TDotLayout>& layouts = Layout.Channels[static_cast<size_t>(channel)].Dots;
    size_t at = 0;
    for (size_t d = 0; d < dots.size(); ++d) {
        // The new dot goes after the last one in the list with an earlier time, and the loop runs
        // on to the end for that. With times 10, 30, 20 a dot at 25 gets index 3; one at exactly
        // 10 gets index 0.
        if (dots[d].Time < time) at = d + 1;
    }
    // The neighbour whose layout the new dot copies: before it, after it, or the nearest channel's.
    const TDotLayout* model = nullptr;
    const TSyncDot* modelDot = nullptr;
    auto usable = [](const TDotLayout& dot) {
        // A block to copy must end in its brace and have a *FRAME whose number can take the new
        // time.
        return dot.How == TSyncBlockEnd::Closed && !dot.Frames.empty();
    };
    if (at > 0 && usable(layouts[at - 1])) {
        model = &layouts[at - 1];
        modelDot = &dots[at - 1];
    } else if (at < dots.size() && usable(layouts[at])) {
        model = &layouts[at];
        modelDot = &dots[at];
    }
    // Channels are tried by growing distance, the lower one first: from index 3 the order is 2, 4,
    // 1, 5. The first usable dot found ends the search.
    for (size_t distance = 1; !model && distance <= Model.Channels.size(); ++distance) {
        for (int side : {-1, 1}) {
            const int64_t c = channel + side * static_cast<int64_t>(distance);
            if (model || c < 0 || static_cast<size_t>(c) >= Model.Channels.size()) continue;
            const std::vector<TDotLayout>& others = Layout.Channels[static_cast<size_t>(c)].Dots;
            for (size_t d = 0; d < others.size() && !model; ++d) {
                if (usable(others[d])) {
                    model = &others[d];
                    modelDot = &Model.Channels[static_cast<size_t>(c)].Dots[d];
                }
            }
        }
    }
    std::string dotText;
    std::string why;
    if (model) {
        std::vector<TSplice> inner;
        // The model block's start is the origin, so the splices fit the copy made below; the block
        // in Text itself is not changed.
        if (!DotSplices(Text, *model, model->Begin, &time, &values, *modelDot, inner, why))
            return Refuse(why);
        dotText =
            Text.substr(static_cast<size_t>(model->Begin), static_cast<size_t>(model->End - model->Begin));
        // From the back, for the same reason as in Apply.
        std::sort(inner.begin(), inner.end(),
                  [](const TSplice& a, const TSplice& b) { return a.Begin > b.Begin; });
        for (const TSplice& splice : inner)
            dotText.replace(static_cast<size_t>(splice.Begin), static_cast<size_t>(splice.End - splice.Begin),
                            splice.Text);
    } else {
        // No dot near enough in this channel, nor any in the others, can be copied, so a block in
        // plain form is written on one line, without entries for zero values.
        dotText =
            "*DOT { *FRAME " + TNumberForm().Write(time) + " *QUANTITY " + std::to_string(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            if (LoadedValue(values[i]) != 0.0f)
                dotText +=
                    " *VALUE " + std::to_string(i + 1) + " " + TNumberForm().Write(LoadedValue(values[i]));
        }
        dotText += " }";
    }

    // Placed after the dot before it, else before the dot after it, else inside the empty channel, each time
    // on lines of its own where that neighbour has lines of its own.
    TSplice splice{0, 0, ""};
    if (at > 0) {
        const TDotLayout& before = layouts[at - 1];
        const TLinePlace place = PlaceOf(Text, before.Begin, before.End);
        if (place.Alone) {
            const std::string lineBreak = place.Break.empty() ? FirstBreak(Text) : place.Break;
            // A neighbour on the last line may have no break after it. Then the break goes before
            // the new line, and the text still ends without one; otherwise it goes after the new
            // line.
            splice = {place.LineEnd, place.LineEnd,
                      (place.Break.empty() ? lineBreak : "") + place.Indent + dotText + place.Trailing +
                          (place.Break.empty() ? "" : lineBreak)};
        } else {
            splice = {before.End, before.End, " " + dotText};
        }
    } else if (at < layouts.size()) {
        const TDotLayout& after = layouts[at];
        const TLinePlace place = PlaceOf(Text, after.Begin, after.End);
        if (place.Alone) {
            const std::string lineBreak = place.Break.empty() ? FirstBreak(Text) : place.Break;
            // The neighbour's line follows, so here a break is needed after the new dot in any
            // case.
            splice = {place.LineBegin, place.LineBegin, place.Indent + dotText + place.Trailing + lineBreak};
        } else {
            splice = {after.Begin, after.Begin, dotText + " "};
        }
    } else {
        const TChannelLayout& block = Layout.Channels[static_cast<size_t>(channel)];
        if (block.How != TSyncBlockEnd::Closed)
            return Refuse("the channel's block is not closed; the dot has no place");
        // End - 1 is the channel's closing brace; the dot has to go before it to belong to the
        // channel.
        const int64_t brace = block.End - 1;
        const TLinePlace place = PlaceOf(Text, brace, block.End);
        if (place.Alone) {
            splice = {place.LineBegin, place.LineBegin,
                      dotText + (place.Break.empty() ? FirstBreak(Text) : place.Break)};
        } else {
            splice = {brace, brace, dotText + " "};
        }
    }

    TSyncDemo expected = Model;
    TSyncDot added;
    // The same form as DotSplices used for the copied block, or the plain one of the block written
    // from nothing; with another form the expected time could differ from the loaded one.
    added.Time = ReadNumberText(model ? FrameForm(Text, *model).Write(time) : TNumberForm().Write(time));
    added.SetQuantity(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        added.SetValue(static_cast<int32_t>(i), LoadedValue(values[i]));
    std::vector<TSyncDot>& target = expected.Channels[static_cast<size_t>(channel)].Dots;
    // The index matches the place chosen in the text, between dots at - 1 and at, so the loader
    // should find the dot there.
    target.insert(target.begin() + static_cast<std::ptrdiff_t>(at), added);
    TEditResult result = Apply({splice}, expected);
    // Set even when Apply refused the edit, so it names a dot only if the result is Done.
    result.Added = {channel, static_cast<int>(at)};
    return result;
}

// Removes the dots in one Apply, each with the blanks or the line break that would be left over. A
// dot listed twice is removed once.
TEditResult TScriptEditor::DeleteDots(const std::vector<TDotRef>& dots) {
    std::set<TDotRef> unique(dots.begin(), dots.end());
    std::vector<TSplice> splices;
    TSyncDemo expected = Model;
    // From the last dot to the first, so that erasing from `expected` does not shift the indexes
    // still to come. The splices all refer to the unchanged Text.
    for (auto ref = unique.rbegin(); ref != unique.rend(); ++ref) {
        const TDotLayout* layout = FindDot(*ref);
        if (!layout) return Refuse("there is no such dot");
        const TLinePlace place = PlaceOf(Text, layout->Begin, layout->End);
        if (place.Alone && !place.Break.empty()) {
            // The whole line goes, with its indent and its break, and leaves no empty line.
            splices.push_back({place.LineBegin, place.LineEnd, ""});
        } else if (place.Alone && place.LineBegin > 0) {
            // The last line, without a break of its own: the break before it goes with it.
            int64_t begin = place.LineBegin - 1;
            // A "\r\n" before the line goes as a whole, so that no lone "\r" is left at the end.
            if (begin > 0 && Text[static_cast<size_t>(begin)] == '\n' &&
                Text[static_cast<size_t>(begin - 1)] == '\r')
                --begin;
            splices.push_back({begin, place.LineEnd, ""});
        } else if (!(place.LineBegin == 0 || Text[static_cast<size_t>(place.LineBegin - 1)] == '\n' ||
                     Text[static_cast<size_t>(place.LineBegin - 1)] == '\r')) {
            // Something before it on its line: it goes with the blanks before it.
            splices.push_back({place.LineBegin, layout->End, ""});
        } else {
            // It starts its line: it goes with the blanks after it.
            splices.push_back({layout->Begin, layout->End + static_cast<int64_t>(place.Trailing.size()), ""});
        }
        std::vector<TSyncDot>& target = expected.Channels[static_cast<size_t>(ref->Channel)].Dots;
        target.erase(target.begin() + ref->Dot);
    }
    return Apply(std::move(splices), expected);
}

// Rewrites one or both edges of a part's window in place. The two are not compared with each other
// here; a window that brings a new lint error is refused by Apply.
TEditResult TScriptEditor::SetPartWindow(int part, double start, double stop) {
    if (part < 0 || static_cast<size_t>(part) >= Layout.Parts.size()) return Refuse("there is no such part");
    const TPartLayout& layout = Layout.Parts[static_cast<size_t>(part)];
    TSyncDemo expected = Model;
    TPart& target = expected.Parts[static_cast<size_t>(part)];
    std::vector<TSplice> splices;
    // `current` is passed by value and `stored` by reference, because both are given the same
    // field. An edge that stays as it is needs no number in the text; false means there is none to
    // rewrite, or that the wanted value is not finite.
    auto edge = [&](const std::vector<TNumberSpan>& spans, double current, double wanted, double& stored) {
        if (wanted == current) return true;
        if (spans.empty()) return false;
        const TNumberSpan& span = spans.back();
        const std::string written = TNumberForm::Of(Slice(Text, span)).Write(wanted);
        if (written.empty()) return false;
        // As in MoveDots, the model expects the number as it reads back, and the text is touched
        // only where that differs from the number already there.
        stored = ReadNumberText(written);
        if (stored != span.Value) splices.push_back({span.Begin, span.End, written});
        return true;
    };
    if (!edge(layout.Starts, target.Start, start, target.Start))
        return Refuse("the part has no *START number to rewrite");
    if (!edge(layout.Stops, target.Stop, stop, target.Stop))
        return Refuse("the part has no *STOP number to rewrite");
    return Apply(std::move(splices), expected);
}
