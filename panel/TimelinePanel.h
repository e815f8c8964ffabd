// The timeline panel over ImGui: the script editor's model drawn on a zoomable time axis and edited with the
// pointer and keys; every change goes to the show at once, refusals show the lint's words.
#pragma once

#include "edit/BeatGrid.h"
#include "edit/ScriptEditor.h"
#include "edit/ScriptFile.h"
#include "panel/EditPanel.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class TPanelPainter;
struct ImGuiContext;
struct ImVec2;

class TTimelinePanel final : public TEditPanel {
public:
    TTimelinePanel(TPlatformWindow& window, TEditPanelHost& host, const std::string& scriptFile,
                   const std::string& scriptText, const std::string& musicFile);
    ~TTimelinePanel() override;

    bool IsShown() const override { return Shown; }
    void SetShown(bool shown) override;
    bool KeyDown(int key, int modifiers) override;
    void Draw() override;
    bool IsOwnSave() const override { return File.IsOwnVersion(); }
    void ScriptReadFromDisk(const std::string& text) override;

    // Where things are on screen, for the tests that drive the panel with a pointer.
    static constexpr float kPanelHeight = 260.0f;
    static constexpr float kPadding = 4.0f;
    static constexpr float kLabelWidth = 100.0f;
    static constexpr float kRulerHeight = 18.0f;
    static constexpr float kRowHeight = 16.0f;
    static constexpr float kMusicHeight = 36.0f;
    static constexpr double kFirstSpan = 2000.0; // the view when the panel first shows: 0 to 20 s

private:
    // Input the window delivered, handed to ImGui a frame at a time: a button or key that went down and
    // up between two frames would otherwise be lost.
    struct TInput {
        enum class TKind { Move, Button, Wheel, Text, KeyDown, KeyUp };
        explicit TInput(TKind kind, int a = 0, int b = 0, int c = 0, int d = 0)
            : Kind(kind), A(a), B(b), C(c), D(d) {}
        TKind Kind;
        int A, B, C, D;
        float Notches = 0.0f;
        std::string Text;
        int Modifiers = 0;
    };
    enum class TDrag { None, Seek, Dots, WindowStart, WindowStop, Box, Pan };

    void Queue(TInput input);
    void FeedInput();
    void DrawControls();
    float ControlsHeight() const;
    void DrawTimeline();
    void PressAt(float x, float y, int modifiers);
    void DragTo(float x, float y, int modifiers);
    void ReleaseAt(float x, float y, int modifiers);
    // The dragged dots where they are now, to the show for a look while they are near the playhead.
    void PreviewDrag();
    void AddDotAt(float x, float y);
    void Take(const TEditResult& result, const char* what);
    void Undo(bool redo);
    void Save();
    void ReloadFromDisk();
    void TapTempo();
    void SaveGrid();
    void StartWorker();
    void TakeWorkerResults();
    void SelectionChanged();

    double TimeAt(float x) const;
    float XOf(double time) const;
    // The row under y: -1 the ruler, parts 0.., channels after them (PartRows() + channel), -2 elsewhere.
    int RowAt(float y) const;
    float RowTop(int row) const;
    int PartRows() const;
    int ChannelRows() const;
    // The dot under the pointer in a channel row; Dot -1 when none is within reach.
    TDotRef DotAt(int channel, float x) const;
    double Snap(double time, int modifiers) const;

    TPlatformWindow& Window;
    TEditPanelHost& Host;
    std::string ScriptFileName;
    std::string MusicFile;
    TScriptFile File;
    TScriptEditor Editor;
    std::string SavedText; // the bytes on disk as last read or saved
    TBeatGrid Grid;
    std::string GridFile;

    ImGuiContext* Context = nullptr;
    std::unique_ptr<TPanelPainter> Painter;
    std::deque<TInput> Pending;
    bool DoubleClicked = false; // this frame's press was a double click's second
    int64_t LastFrame = 0;
    bool Shown = false;

    double ViewStart = 0.0, ViewSpan = kFirstSpan;
    float RowScroll = 0.0f;
    float PlotLeft = 0.0f, PlotRight = 0.0f, CanvasTop = 0.0f, CanvasBottom = 0.0f;

    std::set<TDotRef> Selection;
    TDrag Drag = TDrag::None;
    float PressX = 0.0f, PressY = 0.0f;
    double Anchor = 0.0; // the dragged dot's or edge's time at the press
    double DragDelta = 0.0;
    double PreviewDelta = 0.0; // the drag's delta the show last saw
    bool Previewed = false;    // this drag's dots were shown moved
    int DragPart = -1;
    double LastSeek = -1.0;

    std::string Status; // what the last action came to
    bool StatusIsError = false;
    std::string SaveRefusal; // a refused save: offers a reload or a write elsewhere
    char ValuesText[256] = {};
    double BpmField = 0.0;
    std::vector<double> Taps;

    // The music's loudness and (without a grid file) its beat grid, found on a worker at start-up.
    std::thread Worker;
    std::atomic<bool> WorkerDone{false}, StopWorker{false};
    bool WorkerTaken = false;
    bool GridFromFile = false;
    std::vector<float> Loudness, FoundLoudness;
    TBeatGrid FoundGrid;
};
