// The script editor's model: a sync script's bytes as read, the model the demo loads from them, and the
// edits a timeline makes (move, add, delete dots, change their values, move a part window's edges), each
// rewriting only the numbers it changes and keeping every other byte. An edit the lint rejects is refused
// with the lint's words and changes nothing; every edit can be undone and redone.
#pragma once

#include "edit/ScriptLayout.h"
#include "sync/SyncLint.h"
#include "sync/SyncModel.h"

#include <cstdint>
#include <string>
#include <vector>

// A dot: its channel's index (channel number - 1) and its index in that channel's Dots (script order).
struct TDotRef {
    int Channel = 0;
    int Dot = 0;
    bool operator==(const TDotRef& other) const { return Channel == other.Channel && Dot == other.Dot; }
    bool operator<(const TDotRef& other) const {
        return Channel != other.Channel ? Channel < other.Channel : Dot < other.Dot;
    }
};

// What an edit came to.
struct TEditResult {
    bool Done = false;
    // Why it was refused: the lint's words ("dot at 800 on channel 1 is not later than ...") or the
    // editor's own; empty when done.
    std::string Refusal;
    // The lint's errors the edit would have brought in (line numbers in the text it would have made).
    std::vector<TSyncFinding> Findings;
    // AddDot: where the new dot is.
    TDotRef Added;
    explicit operator bool() const { return Done; }
};

class TScriptEditor {
public:
    // The script's bytes, exactly as read from its file.
    explicit TScriptEditor(std::string text);

    const std::string& GetText() const { return Text; }
    // What the demo loads from GetText(), and the lint's findings on it.
    const TSyncDemo& GetModel() const { return Model; }
    const std::vector<TSyncFinding>& GetFindings() const { return Findings; }
    const TScriptLayout& GetLayout() const { return Layout; }

    // Dots are addressed as they are before the edit. Times and values are what the demo reads: times in
    // centiseconds, values whole numbers (others are rounded as the loader rounds them).
    TEditResult MoveDot(TDotRef dot, double time);
    // Several dots by the same amount, as one edit (one undo step).
    TEditResult MoveDots(const std::vector<TDotRef>& dots, double delta);
    // A new dot in the channel, placed among its dots in time order, written in the layout of its neighbour
    // (the one before it, else the one after, else a dot of another channel).
    TEditResult AddDot(int channel, double time, const std::vector<float>& values);
    TEditResult DeleteDots(const std::vector<TDotRef>& dots);
    // The dot's values, all of them: their count becomes its *QUANTITY.
    TEditResult SetDotValues(TDotRef dot, const std::vector<float>& values);
    // A part window's start and stop (either may stay as it is).
    TEditResult SetPartWindow(int part, double start, double stop);

    bool CanUndo() const { return !UndoTexts.empty(); }
    bool CanRedo() const { return !RedoTexts.empty(); }
    // Back to the bytes before the last edit (or forward again); false when there is nothing to go to.
    bool Undo();
    bool Redo();

    // Takes `text` as the script (a reload from disk): the undo history is dropped, and it counts as saved.
    void Replace(std::string text);
    // Whether the text differs from the one last read or saved (MarkSaved after a save).
    bool IsModified() const { return Text != SavedText; }
    void MarkSaved() { SavedText = Text; }

private:
    // One rewrite: the bytes [Begin, End) of the current text become Text.
    struct TSplice {
        int64_t Begin, End;
        std::string Text;
    };

    TEditResult Apply(std::vector<TSplice> splices, const TSyncDemo& expected);
    static TEditResult Refuse(std::string why);
    void Take(std::string text);
    const TDotLayout* FindDot(TDotRef dot) const;
    // The splices that give a dot (whose bytes start at `origin` in `text`) the time and values.
    bool DotSplices(const std::string& text, const TDotLayout& dot, int64_t origin, const double* time,
                    const std::vector<float>* values, const TSyncDot& current, std::vector<TSplice>& out,
                    std::string& why) const;
    std::string DotLine(const TDotLayout& dot, int64_t& lineBegin, int64_t& lineEnd) const;

    std::string Text, SavedText;
    TSyncDemo Model;
    TScriptLayout Layout;
    std::vector<TSyncFinding> Findings;
    std::vector<std::string> UndoTexts, RedoTexts;
};
