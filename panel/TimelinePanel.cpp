// The timeline panel: input queued from the window, one ImGui frame per show frame, the timeline drawn into
// its draw list, and the pointer's gestures turned into the script editor's edits.
#include "panel/TimelinePanel.h"

#include "panel/BeatSource.h"
#include "panel/PanelPainter.h"
#include "panel/TimelineLook.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Timer.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr float kReach = 4.0f;           // pixels around a dot or a window edge that grab it
// All spans and times in this panel are in centiseconds, the unit of the script's dots. The wheel
// zoom is clamped between these two, so ViewSpan stays above zero after a zoom and TimeAt and XOf
// can divide by it.
constexpr double kMinSpan = 50.0;        // the closest zoom: half a second across
constexpr double kMaxSpan = 360000.0;    // the widest: an hour
constexpr float kMinTickSpacing = 60.0f; // pixels between time labels
// Two seconds between beats is 30 BPM, so a slower tempo cannot be tapped: each tap would start a
// new count.
constexpr double kTapGap = 200.0;        // centiseconds without a tap that start a new count
// Centiseconds from the playhead within which a dragged dot is shown moved while it is dragged: what it
// starts there is on screen now or in a moment.
constexpr double kPreviewReach = 300.0;

ImU32 Colour(TRgb rgb, int alpha = 255) {
    return IM_COL32(rgb.R, rgb.G, rgb.B, alpha);
}

// The two fills have alpha 225, so the show stays faintly visible behind the panel. The selection
// box is far more transparent, because it is drawn over the dots it is about to select.
const ImU32 kBackground = IM_COL32(22, 24, 30, 225);
const ImU32 kStripe = IM_COL32(29, 32, 40, 225);
const ImU32 kGrid = IM_COL32(60, 64, 80, 255);
const ImU32 kBeat = IM_COL32(44, 48, 60, 255);
const ImU32 kBar = IM_COL32(80, 86, 104, 255);
const ImU32 kText = IM_COL32(228, 230, 236, 255);
const ImU32 kDimText = IM_COL32(150, 155, 168, 255);
const ImU32 kDot = IM_COL32(200, 206, 218, 255);
const ImU32 kSelected = IM_COL32(255, 240, 120, 255);
const ImU32 kPlayhead = IM_COL32(255, 255, 255, 255);
const ImU32 kBox = IM_COL32(255, 240, 120, 60);

// Writes the values in the form ParseValues reads back, with one space between them. %g keeps them
// short for the edit field: the float 0.1 becomes "0.1" rather than a long tail of digits.
std::string FormatValues(const std::vector<float>& values) {
    std::string text;
    char number[32];
    for (float value : values) {
        std::snprintf(number, sizeof number, "%s%g", text.empty() ? "" : " ", static_cast<double>(value));
        text += number;
    }
    return text;
}

// Numbers apart by spaces or commas; false at anything else.
bool ParseValues(const char* text, std::vector<float>& values) {
    // The caller's vector is emptied first and filled as the text is read, so after a false return
    // it may hold the numbers before the bad spot. DrawControls drops it in that case.
    values.clear();
    const char* at = text;
    while (*at) {
        if (*at == ' ' || *at == ',' || *at == '\t') {
            ++at;
            continue;
        }
        char* end = nullptr;
        const double value = std::strtod(at, &end);
        // strtod leaves end at the start when it finds no number, and without this test the loop
        // would never move on. It also accepts words such as "inf" and "nan", which the finite
        // test turns away. "1, 2.5" gives two values; "1 x" fails at the x.
        if (end == at || !std::isfinite(value)) return false;
        values.push_back(static_cast<float>(value));
        at = end;
    }
    return true;
}

} // namespace

// The caller gets the panel through its TEditPanel base. The panel hooks the window's callbacks
// and its destructor clears them again, so the window has to outlive the panel.
std::unique_ptr<TEditPanel> MakeEditPanel(TPlatformWindow& window, TEditPanelHost& host,
                                          const std::string& scriptFile, const std::string& scriptText,
                                          const std::string& musicFile) {
    return std::make_unique<TTimelinePanel>(window, host, scriptFile, scriptText, musicFile);
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Start and end

TTimelinePanel::TTimelinePanel(TPlatformWindow& window, TEditPanelHost& host, const std::string& scriptFile,
                               const std::string& scriptText, const std::string& musicFile)
    : Window(window), Host(host), ScriptFileName(scriptFile), MusicFile(musicFile), File(scriptFile),
      Editor(scriptText) {
    // The editor starts from the bytes on disk, and saves compare with that version.
    std::string text, error;
    // The text on disk can differ from the text the caller passed in. When it does, the disk's
    // version goes into the editor, so "edited" and "saved" are judged against the real file. If
    // the file cannot be read, the caller's text stands in for both.
    if (File.Read(text, error)) {
        if (text != scriptText) Editor.Replace(text);
        SavedText = text;
    } else {
        SavedText = scriptText;
        Log("edit", "%s", error.c_str());
    }
    GridFile = TBeatGrid::FileFor(scriptFile);
    // GridFromFile decides two later steps: whether the worker looks for a grid in the music, and
    // whether TakeWorkerResults may replace the one held here.
    GridFromFile = TBeatGrid::Load(GridFile, Grid, error);
    if (!GridFromFile && !error.empty()) Log("edit", "%s; the grid is found in the music", error.c_str());
    BpmField = Grid.Bpm;

    IMGUI_CHECKVERSION();
    Context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // With both names null, ImGui writes no settings or log file of its own beside the program.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendPlatformName = "vellum";
    io.BackendRendererName = "vellum_gl11";
    // ImGui's keys are our virtual-key codes.
    const std::pair<ImGuiKey, int> keys[] = {
        {ImGuiKey_Tab, kVkTab},
        {ImGuiKey_LeftArrow, kVkLeft},
        {ImGuiKey_RightArrow, kVkRight},
        {ImGuiKey_UpArrow, kVkUp},
        {ImGuiKey_DownArrow, kVkDown},
        {ImGuiKey_PageUp, kVkPrior},
        {ImGuiKey_PageDown, kVkNext},
        {ImGuiKey_Home, kVkHome},
        {ImGuiKey_End, kVkEnd},
        {ImGuiKey_Delete, kVkDelete},
        {ImGuiKey_Backspace, kVkBack},
        {ImGuiKey_Space, kVkSpace},
        {ImGuiKey_Enter, kVkReturn},
        {ImGuiKey_Escape, kVkEscape},
        {ImGuiKey_A, 'A'},
        {ImGuiKey_C, 'C'},
        {ImGuiKey_V, 'V'},
        {ImGuiKey_X, 'X'},
        {ImGuiKey_Y, 'Y'},
        {ImGuiKey_Z, 'Z'},
    };
    // KeyMap tells ImGui which index of KeysDown stands for each of its named keys. FeedInput sets
    // KeysDown by the window's own key codes, so a key missing from this table cannot be used by
    // ImGui's fields for editing or shortcuts.
    for (const auto& [imgui, ours] : keys)
        io.KeyMap[imgui] = ours;
    ImGui::StyleColorsDark();
    ImGui::GetStyle().WindowRounding = 0.0f;
    Painter = std::make_unique<TPanelPainter>();

    // The callbacks just queue. ImGui takes input between frames, so FeedInput hands the events
    // over at the start of the next Draw. Key presses have no hook here: they come in through
    // KeyDown, which has to answer at once whether the panel used the key.
    Window.OnKeyUp = [this](int key) { Queue(TInput(TInput::TKind::KeyUp, key)); };
    Window.OnPointerMove = [this](int x, int y) { Queue(TInput(TInput::TKind::Move, x, y)); };
    Window.OnPointerButton = [this](int button, int clicks, int x, int y) {
        Queue(TInput(TInput::TKind::Button, button, clicks, x, y));
    };
    Window.OnWheel = [this](float notches) {
        TInput input(TInput::TKind::Wheel);
        input.Notches = notches;
        Queue(input);
    };
    Window.OnText = [this](const char* text) {
        TInput input(TInput::TKind::Text);
        input.Text = text;
        Queue(input);
    };
    // Gives the first Draw a starting point for its frame time.
    LastFrame = ReadPerformanceCounter();
}

void TTimelinePanel::StartWorker() {
    // The music's loudness, and its grid when the file has none, without holding up the show; only once the
    // panel is first up, so an edit mode that never shows it does not pay for it.
    const bool findGrid = !GridFromFile;
    Worker = std::thread([this, findGrid] {
        TDecodedMusic music(MusicFile);
        if (!music.IsValid()) {
            // Music that cannot be opened still counts as done, with empty results.
            // TakeWorkerResults then joins the thread as usual and the loudness stays empty.
            WorkerDone = true;
            return;
        }
        // Waits for the decoding in short sleeps, so a panel being destroyed does not have to sit
        // through the whole piece: StopWorker is noticed within about 50 ms.
        while (!music.IsFinished() && !StopWorker)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (StopWorker) return;
        // The results go into the Found members, which the main thread reads after it has seen
        // WorkerDone and joined the thread. Nothing that is being drawn is touched from here.
        FoundLoudness = MusicLoudness(music.GetSamples(), music.GetDecodedFrames());
        if (findGrid) FoundGrid = GridFromMusic(music.GetSamples(), music.GetDecodedFrames());
        WorkerDone = true;
    });
}

TTimelinePanel::~TTimelinePanel() {
    // The flag has to be set before the join, or the join would wait for the whole decoding. The
    // join itself is needed because the thread uses this object's members, and destroying a
    // std::thread that is still joinable ends the program.
    StopWorker = true;
    if (Worker.joinable()) Worker.join();
    // The callbacks hold this panel's address, so they are cleared before it goes; a later event
    // would otherwise call into a destroyed object.
    Window.OnKeyUp = nullptr;
    Window.OnPointerMove = nullptr;
    Window.OnPointerButton = nullptr;
    Window.OnWheel = nullptr;
    Window.OnText = nullptr;
    // The painter is released while the panel's context is current and still exists, and the
    // context is destroyed after it.
    ImGui::SetCurrentContext(Context);
    Painter.reset();
    ImGui::DestroyContext(Context);
}

void TTimelinePanel::TakeWorkerResults() {
    // Called each frame and acts once. It returns until the worker has finished, so the join below
    // does not hold up the show, and WorkerTaken also keeps SetShown from starting a second
    // worker.
    if (WorkerTaken || !WorkerDone || !Worker.joinable()) return;
    WorkerTaken = true;
    Worker.join();
    Loudness = std::move(FoundLoudness);
    // GridFromFile is tested again here because the user may have tapped or typed a tempo while
    // the worker ran. A grid saved that way wins over the one found in the music.
    if (!GridFromFile && FoundGrid.IsSet()) {
        Grid = FoundGrid;
        BpmField = Grid.Bpm;
        Log("edit", "beat grid from the music: %.2f BPM, a beat at %.2f s", Grid.Bpm,
            Grid.FirstBeat() / 100.0);
    }
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Input

void TTimelinePanel::SetShown(bool shown) {
    Shown = shown;
    if (shown && !Worker.joinable() && !WorkerTaken) StartWorker();
    // Queue drops input while the panel is hidden, so a button or key let go in that time would
    // never be reported. Clearing the queue, the gesture and ImGui's held state on each change
    // keeps a key from seeming stuck when the panel comes back.
    Pending.clear();
    Drag = TDrag::None;
    ImGui::SetCurrentContext(Context);
    ImGuiIO& io = ImGui::GetIO();
    std::fill(std::begin(io.MouseDown), std::end(io.MouseDown), false);
    std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
}

void TTimelinePanel::Queue(TInput input) {
    if (!Shown) return;
    // Ctrl, Shift and Alt are noted as the event arrives. By the time FeedInput handles it they
    // may have been let go, and a Shift-click would turn into a plain one.
    input.Modifiers = Application::Modifiers();
    Pending.push_back(std::move(input));
}

// Moves queued events into ImGui's state in the order they came. When one has to wait, everything
// behind it waits too, so a click cannot overtake the pointer movement before it. Example: a press
// and release queued within one frame give a press in this frame and a release in the next.
void TTimelinePanel::FeedInput() {
    ImGuiIO& io = ImGui::GetIO();
    bool buttonChanged[5] = {}, keyChanged = false;
    // True for a single frame, the one in which the second press is fed. The count comes from the
    // window's own click counter.
    DoubleClicked = false;
    while (!Pending.empty()) {
        TInput& input = Pending.front();
        // A second change of a button or a key waits for the next frame, so ImGui sees both.
        if (input.Kind == TInput::TKind::Button && input.A >= 0 && input.A < 5 && buttonChanged[input.A])
            break;
        // Keys share one flag, unlike the buttons: after any key event, the next one waits for
        // another frame, even if it is a different key.
        if ((input.Kind == TInput::TKind::KeyDown || input.Kind == TInput::TKind::KeyUp) && keyChanged) break;
        io.KeyShift = (input.Modifiers & kModShift) != 0;
        io.KeyCtrl = (input.Modifiers & kModCtrl) != 0;
        io.KeyAlt = (input.Modifiers & kModAlt) != 0;
        switch (input.Kind) {
        case TInput::TKind::Move:
            io.MousePos = ImVec2(static_cast<float>(input.A), static_cast<float>(input.B));
            break;
        case TInput::TKind::Button:
            // This leaves the switch and not the loop, so an event for an unknown button is still
            // taken off the queue.
            if (input.A < 0 || input.A >= 5) break;
            io.MousePos = ImVec2(static_cast<float>(input.C), static_cast<float>(input.D));
            // B is the click count: zero means released, one or more means pressed.
            io.MouseDown[input.A] = input.B > 0;
            buttonChanged[input.A] = true;
            if (input.A == kButtonLeft && input.B == 2) DoubleClicked = true;
            break;
        case TInput::TKind::Wheel:
            io.MouseWheel += input.Notches;
            break;
        case TInput::TKind::Text:
            io.AddInputCharactersUTF8(input.Text.c_str());
            break;
        case TInput::TKind::KeyDown:
        case TInput::TKind::KeyUp:
            if (input.A > 0 && input.A < 512) io.KeysDown[input.A] = input.Kind == TInput::TKind::KeyDown;
            keyChanged = true;
            break;
        }
        Pending.pop_front();
    }
}

// Returns true when the panel has used the key, so the caller keeps it from the show. Saving, undo
// and redo are tested before Shown and therefore work with the panel hidden as well.
bool TTimelinePanel::KeyDown(int key, int modifiers) {
    const bool ctrl = (modifiers & kModCtrl) != 0;
    if (ctrl && key == 'S') {
        Save();
        return true;
    }
    if (ctrl && (key == 'Z' || key == 'Y')) {
        Undo(key == 'Y' || (modifiers & kModShift));
        return true;
    }
    if (!Shown) return false;
    TInput input(TInput::TKind::KeyDown, key);
    input.Modifiers = modifiers;
    // The key is queued for ImGui even when this returns false, since the fields need their keys
    // in order with the typed text.
    Pending.push_back(input);
    ImGui::SetCurrentContext(Context);
    // Typing into a field: every key is the field's (Space, L, ... do not reach the show).
    if (ImGui::GetIO().WantTextInput) return true;
    if (key == kVkDelete && !Selection.empty()) {
        Take(Editor.DeleteDots({Selection.begin(), Selection.end()}), "deleted");
        // A selection holds channel and dot numbers, and these no longer name the same dots once
        // some are deleted. SelectionChanged then empties the value field to match.
        Selection.clear();
        SelectionChanged();
        return true;
    }
    return false;
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] The frame

void TTimelinePanel::Draw() {
    if (!Shown) return;
    ImGui::SetCurrentContext(Context);
    // Taken before anything is laid out, so new loudness and a new grid already show in this
    // frame.
    TakeWorkerResults();
    ImGuiIO& io = ImGui::GetIO();
    int width = 0, height = 0;
    Window.GetClientSize(width, height);
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    const int64_t now = ReadPerformanceCounter();
    // ImGui asserts that the frame time is above zero. The lower limit covers two frames that fall
    // on the same counter value.
    io.DeltaTime =
        std::max(1e-4f, static_cast<float>(now - LastFrame) / static_cast<float>(ReadPerformanceFrequency()));
    LastFrame = now;
    // Must come before NewFrame, which works out clicks, releases and typed keys from the state
    // set here.
    FeedInput();

    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0.0f, io.DisplaySize.y - kPanelHeight));
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x, kPanelHeight));
    // The window itself is fully transparent; DrawTimeline paints the background, behind the
    // controls too.
    ImGui::SetNextWindowBgAlpha(0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kPadding, kPadding));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("timeline", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBringToFrontOnFocus);
    // The timeline comes first because it is laid out above the controls, and because its gestures
    // can change the selection that DrawControls then shows.
    DrawTimeline();
    DrawControls();
    ImGui::End();
    ImGui::PopStyleVar(2);
    ImGui::Render();
    Painter->Render(*ImGui::GetDrawData());
}

void TTimelinePanel::DrawControls() {
    char text[128];
    const double time = Host.PanelTime();
    std::snprintf(text, sizeof text, "%.2f s", time / 100.0);
    ImGui::TextUnformatted(text);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(80.0f);
    // With this flag the field reports a change on Enter, so the grid does not follow half-typed
    // numbers. Zero or less leaves the grid alone, as a beat's length is a division by the tempo.
    if (ImGui::InputDouble("BPM", &BpmField, 0.0, 0.0, "%.2f", ImGuiInputTextFlags_EnterReturnsTrue) &&
        BpmField > 0.0) {
        Grid.Bpm = BpmField;
        SaveGrid();
    }
    ImGui::SameLine();
    if (ImGui::Button("Tap")) TapTempo();
    ImGui::SameLine();
    if (Selection.size() == 1) {
        const TDotRef dot = *Selection.begin();
        // SelectionChanged has checked that a single selected dot exists in the model, which is
        // what makes indexing without a test possible here. Code that changes the selection or the
        // script has to call it before the next frame.
        const TSyncDot& held = Editor.GetModel().Channels[size_t(dot.Channel)].Dots[size_t(dot.Dot)];
        std::snprintf(text, sizeof text, "ch %d at %.2f s:", dot.Channel + 1, held.Time / 100.0);
        ImGui::TextUnformatted(text);
        ImGui::SameLine();
        ImGui::SetNextItemWidth(140.0f);
        if (ImGui::InputText("##values", ValuesText, sizeof ValuesText,
                             ImGuiInputTextFlags_EnterReturnsTrue)) {
            std::vector<float> values;
            if (ParseValues(ValuesText, values)) {
                Take(Editor.SetDotValues(dot, values), "values set");
            } else {
                Status = "values are numbers apart by spaces";
                StatusIsError = true;
            }
        }
        ImGui::SameLine();
    } else if (Selection.size() > 1) {
        std::snprintf(text, sizeof text, "%zu dots selected", Selection.size());
        ImGui::TextUnformatted(text);
        ImGui::SameLine();
    }
    // Compares the texts instead of keeping a flag, so undoing back to the saved version reads as
    // "saved" again.
    const bool dirty = Editor.GetText() != SavedText;
    ImGui::TextColored(dirty ? ImVec4(1.0f, 0.85f, 0.4f, 1.0f) : ImVec4(0.6f, 0.62f, 0.66f, 1.0f), "%s",
                       dirty ? "edited (Ctrl+S saves)" : "saved");
    if (!SaveRefusal.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.92f, 0.14f, 0.14f, 1.0f));
        ImGui::TextWrapped("%s", SaveRefusal.c_str());
        ImGui::PopStyleColor();
        if (ImGui::Button("Reload from disk")) ReloadFromDisk();
        ImGui::SameLine();
        // Puts the edits into a second file and leaves the changed script alone. SavedText is not
        // updated, so the panel goes on showing "edited".
        const std::string elsewhere = ScriptFileName + ".mine";
        if (ImGui::Button(("Write to " + elsewhere).c_str())) {
            const TSaveResult result = File.SaveAs(elsewhere, Editor.GetText());
            Status = result ? "written to " + elsewhere : result.Message;
            StatusIsError = !result;
            Log("edit", "%s", Status.c_str());
            if (result) SaveRefusal.clear();
        }
        ImGui::SameLine();
        // Takes away the message and its buttons, nothing more: the text, SavedText and the file
        // stay as they are.
        if (ImGui::Button("Keep editing")) SaveRefusal.clear();
    } else if (!Status.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, StatusIsError ? ImVec4(0.92f, 0.14f, 0.14f, 1.0f)
                                                           : ImVec4(0.6f, 0.62f, 0.66f, 1.0f));
        ImGui::TextWrapped("%s", Status.c_str());
        ImGui::PopStyleColor();
    }
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Layout

float TTimelinePanel::ControlsHeight() const {
    // The row of fields, then the status or a refused save's words, wrapped as DrawControls wraps them, and
    // the refusal's buttons: the timeline gives up the room they take, so none falls off the panel's bottom.
    const float row = ImGui::GetFrameHeightWithSpacing();
    // DrawControls shows a refused save in place of the status, so the same choice is made here.
    // The two functions have to change together, or the height reserved will not match what is
    // drawn.
    const std::string& words = SaveRefusal.empty() ? Status : SaveRefusal;
    const float wrapped =
        ImGui::CalcTextSize(words.c_str(), nullptr, false, ImGui::GetContentRegionAvail().x).y +
        ImGui::GetStyle().ItemSpacing.y;
    return row + std::max(row, wrapped) + (SaveRefusal.empty() ? 0.0f : row) + kPadding;
}

int TTimelinePanel::PartRows() const {
    return static_cast<int>(Editor.GetModel().Parts.size());
}

int TTimelinePanel::ChannelRows() const {
    return static_cast<int>(Editor.GetModel().Channels.size());
}

// The inverse of XOf. With the plot from pixel 100 to 1100, ViewStart 200 and ViewSpan 1000, pixel
// 600 is half way across and gives 200 + 0.5 * 1000 = 700. The result is not limited to the view
// or to zero, so callers that need a time from zero on clamp it. PlotLeft and PlotRight are set by
// DrawTimeline.
double TTimelinePanel::TimeAt(float x) const {
    return ViewStart + (x - PlotLeft) / (PlotRight - PlotLeft) * ViewSpan;
}

float TTimelinePanel::XOf(double time) const {
    const double x = PlotLeft + (time - ViewStart) / ViewSpan * (PlotRight - PlotLeft);
    // At a close zoom a distant time lies millions of pixels away, and a part's edge may be
    // infinite. The clamp keeps such positions finite and still far outside the plot.
    return static_cast<float>(std::clamp(x, -1e6, 1e6));
}

float TTimelinePanel::RowTop(int row) const {
    return CanvasTop + kRulerHeight + row * kRowHeight - RowScroll;
}

// Returns -1 for the ruler and -2 for no row. Parts come first, then channels: with 3 parts and 5
// channels, row 3 is the first channel and row 7 the last. The music lies where row 8 would start
// and gives -2, so a press there does nothing.
int TTimelinePanel::RowAt(float y) const {
    if (y < CanvasTop) return -2;
    if (y < CanvasTop + kRulerHeight) return -1;
    const int row = static_cast<int>(std::floor((y - CanvasTop - kRulerHeight + RowScroll) / kRowHeight));
    return row < PartRows() + ChannelRows() ? row : -2;
}

// Finds the nearest dot within kReach pixels, or leaves Dot at -1. The distance is measured on
// screen, so dots are equally easy to grab at any zoom. Between two at the same distance the first
// in the list wins.
TDotRef TTimelinePanel::DotAt(int channel, float x) const {
    TDotRef found{channel, -1};
    float best = kReach + 1.0f;
    const std::vector<TSyncDot>& dots = Editor.GetModel().Channels[size_t(channel)].Dots;
    for (size_t i = 0; i < dots.size(); ++i) {
        const float distance = std::abs(XOf(dots[i].Time) - x);
        if (distance <= kReach && distance < best) {
            best = distance;
            found.Dot = static_cast<int>(i);
        }
    }
    return found;
}

double TTimelinePanel::Snap(double time, int modifiers) const {
    // Alt lets go of the grid.
    return (modifiers & kModAlt) ? std::round(time) : Grid.SnapToSixteenth(time);
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Drawing the timeline

void TTimelinePanel::DrawTimeline() {
    ImGuiIO& io = ImGui::GetIO();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float controls = ControlsHeight();
    const ImVec2 size(ImGui::GetContentRegionAvail().x, kPanelHeight - 2 * kPadding - controls);
    PlotLeft = origin.x + kLabelWidth;
    PlotRight = origin.x + size.x;
    CanvasTop = origin.y;
    CanvasBottom = origin.y + size.y;
    // The button draws nothing. It gives ImGui an item covering the canvas, so hovering and
    // presses of both buttons belong to the timeline.
    ImGui::InvisibleButton("canvas", size,
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonMiddle);
    // A click on the timeline counts while a field still has the keyboard (the click takes it away).
    const bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    const int modifiers =
        (io.KeyShift ? kModShift : 0) | (io.KeyCtrl ? kModCtrl : 0) | (io.KeyAlt ? kModAlt : 0);
    const ImVec2 mouse = io.MousePos;

    // Gestures first, so the frame draws what they did.
    if (hovered && io.MouseWheel != 0.0f) {
        if (mouse.x < PlotLeft) {
            const float rows = float(PartRows() + ChannelRows()) * kRowHeight + kMusicHeight;
            const float room = size.y - kRulerHeight;
            // The inner max matters when the rows fit: rows - room is then negative, and
            // std::clamp needs its upper limit to be no less than the lower. Rows 400 high in a
            // room of 250 scroll from 0 to 150.
            RowScroll =
                std::clamp(RowScroll - io.MouseWheel * 3.0f * kRowHeight, 0.0f, std::max(0.0f, rows - room));
        } else if (io.KeyShift) {
            ViewStart -= io.MouseWheel * ViewSpan * 0.1;
        } else {
            // Zoom about the time under the pointer, which stays where it is.
            const double pointer = TimeAt(mouse.x);
            ViewSpan = std::clamp(ViewSpan * std::pow(0.8, io.MouseWheel), kMinSpan, kMaxSpan);
            // Worked out from the clamped span, so the view does not slide when the zoom is at its
            // limit. Example: start 0, span 1000, pointer half way, so its time is 500. One notch
            // makes the span 800 and the start 500 - 0.5 * 800 = 100, and half way is still 500.
            ViewStart = pointer - (mouse.x - PlotLeft) / (PlotRight - PlotLeft) * ViewSpan;
        }
    }
    // A double click takes the place of the ordinary press. The press of the first click has
    // already run, but its gesture ended when the button was let go.
    if (hovered && DoubleClicked && Drag == TDrag::None)
        AddDotAt(mouse.x, mouse.y);
    else if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left))
        PressAt(mouse.x, mouse.y, modifiers);
    if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Middle)) {
        Drag = TDrag::Pan;
        PressX = mouse.x;
        Anchor = ViewStart;
    }
    // Not tied to hovered, so a gesture goes on when the pointer leaves the canvas.
    if (Drag != TDrag::None &&
        (ImGui::IsMouseDown(ImGuiMouseButton_Left) || ImGui::IsMouseDown(ImGuiMouseButton_Middle)))
        DragTo(mouse.x, mouse.y, modifiers);
    if (Drag != TDrag::None &&
        (ImGui::IsMouseReleased(ImGuiMouseButton_Left) || ImGui::IsMouseReleased(ImGuiMouseButton_Middle)))
        ReleaseAt(mouse.x, mouse.y, modifiers);

    const TSyncDemo& demo = Editor.GetModel();
    // Findings and model both belong to the editor's text as it is after this frame's gestures, so
    // the part, channel and dot numbers in them match the rows drawn below.
    const std::vector<TSyncFinding>& findings = Editor.GetFindings();
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    draw.AddRectFilled(ImVec2(0.0f, CanvasTop - kPadding), ImVec2(io.DisplaySize.x, io.DisplaySize.y),
                       kBackground);
    const float rowsTop = CanvasTop + kRulerHeight;

    // The ruler's seconds and the beat grid behind every row.
    draw.PushClipRect(ImVec2(PlotLeft, CanvasTop), ImVec2(PlotRight, CanvasBottom), true);
    const double tick = TimelineLook::TickStep(ViewSpan, PlotRight - PlotLeft, kMinTickSpacing);
    if (Grid.IsSet()) {
        const double beat = Grid.BeatLength();
        const float beatPixels = static_cast<float>(beat / ViewSpan * (PlotRight - PlotLeft));
        // Closer than 4 pixels the lines would merge into a grey sheet, so they are left out. At
        // 120 BPM a beat is 50 centiseconds; in a plot 1000 pixels wide the lines disappear once
        // the span passes 12500.
        if (beatPixels >= 4.0f) {
            // The last beat at or before the view's left edge. floor also rounds down for times
            // before the first beat, where a cast would round towards zero and start one beat
            // late.
            const double first = Grid.FirstBeat() + std::floor((ViewStart - Grid.FirstBeat()) / beat) * beat;
            for (double t = first; t <= ViewStart + ViewSpan; t += beat) {
                // t gathers small rounding errors as beats are added, so the beat's number is
                // rounded to the nearest. Every fourth one, counted from the first beat in both
                // directions, is drawn as a bar.
                const long index = std::lround((t - Grid.FirstBeat()) / beat);
                draw.AddLine(ImVec2(XOf(t), rowsTop), ImVec2(XOf(t), CanvasBottom),
                             index % 4 == 0 ? kBar : kBeat);
            }
        }
    }
    for (double t = std::floor(ViewStart / tick) * tick; t <= ViewStart + ViewSpan; t += tick) {
        const float x = XOf(t);
        draw.AddLine(ImVec2(x, CanvasTop + kRulerHeight - 5), ImVec2(x, CanvasTop + kRulerHeight), kDimText);
        char label[32];
        std::snprintf(label, sizeof label, "%.0fs", t / 100.0);
        draw.AddText(ImVec2(x + 2, CanvasTop + 1), kText, label);
    }
    draw.AddLine(ImVec2(PlotLeft, rowsTop - 1), ImVec2(PlotRight, rowsTop - 1), kGrid);
    draw.PopClipRect();

    draw.PushClipRect(ImVec2(origin.x, rowsTop), ImVec2(PlotRight, CanvasBottom), true);
    // Part windows, each named and coloured by its part, the dots it is sent as ticks.
    for (int p = 0; p < PartRows(); ++p) {
        const TPart& part = demo.Parts[size_t(p)];
        const float top = RowTop(p);
        // Rows scrolled fully out of sight are skipped; those partly visible are cut by the clip
        // rectangle.
        if (top > CanvasBottom || top + kRowHeight < rowsTop) continue;
        if (p % 2) draw.AddRectFilled(ImVec2(origin.x, top), ImVec2(PlotRight, top + kRowHeight), kStripe);
        const int severity = TimelineLook::PartSeverity(findings, p);
        const ImU32 label = severity >= 0 ? Colour(TimelineLook::SeverityColour(severity)) : kText;
        draw.AddText(ImVec2(origin.x + 2, top + 1), label,
                     part.Name.empty() ? "(no name)" : part.Name.c_str());
        double start = part.Start, stop = part.Stop;
        // While an edge is dragged the window is drawn where the edge would land. The script
        // itself does not change before ReleaseAt.
        if (Drag == TDrag::WindowStart && DragPart == p) start = Anchor + DragDelta;
        if (Drag == TDrag::WindowStop && DragPart == p) stop = Anchor + DragDelta;
        // Without two finite edges in the right order there is no box to draw. The condition is
        // written as a negation and the part keeps its name and row.
        if (!(std::isfinite(start) && std::isfinite(stop) && start < stop)) continue;
        const TRgb colour = TimelineLook::PartColour(part.Name);
        // The clip rectangle includes the column of names, so the box has to be cut at PlotLeft
        // here, and the ticks below are held to the same edge.
        const float left = std::max(XOf(start), PlotLeft), right = XOf(stop);
        if (right <= left) continue; // ended before the view: a reversed box would cover the names
        draw.AddRectFilled(ImVec2(left, top + 2), ImVec2(right, top + kRowHeight - 2), Colour(colour));
        for (int32_t number : part.GetChannelNumbers()) {
            // A part's channel numbers count from 1 while the model's list counts from 0. Numbers
            // without a channel in the model are passed over.
            if (number < 1 || size_t(number) > demo.Channels.size()) continue;
            for (const TSyncDot& dot : demo.Channels[size_t(number) - 1].Dots) {
                if (dot.Time > start && dot.Time < stop && XOf(dot.Time) >= left)
                    draw.AddLine(ImVec2(XOf(dot.Time), top + 2), ImVec2(XOf(dot.Time), top + kRowHeight - 2),
                                 Colour(TimelineLook::Darker(colour)));
            }
        }
        if (severity >= 0)
            draw.AddRect(ImVec2(left - 1, top + 1), ImVec2(right + 1, top + kRowHeight - 1), label, 0, 0, 2);
    }
    // Channels: their dots with values, the selection, the lint's marks.
    for (int c = 0; c < ChannelRows(); ++c) {
        const float top = RowTop(PartRows() + c);
        if (top > CanvasBottom || top + kRowHeight < rowsTop) continue;
        if ((PartRows() + c) % 2)
            draw.AddRectFilled(ImVec2(origin.x, top), ImVec2(PlotRight, top + kRowHeight), kStripe);
        const int severity = TimelineLook::ChannelSeverity(findings, c);
        const ImU32 label = severity >= 0 ? Colour(TimelineLook::SeverityColour(severity)) : kText;
        char name[32];
        std::snprintf(name, sizeof name, "ch %d", c + 1);
        draw.AddText(ImVec2(origin.x + 2, top + 1), label, name);
        const std::vector<TSyncDot>& dots = demo.Channels[size_t(c)].Dots;
        // Far to the left of any position, so the first value is not held back. After that a value
        // is written only if it starts beyond the end of the one before, which thins the text out
        // where dots lie close together.
        float labelEnd = -1e9f;
        for (size_t i = 0; i < dots.size(); ++i) {
            const bool selected = Selection.count({c, int(i)}) > 0;
            double time = dots[i].Time;
            // Selected dots are shown moved by the gesture while the model still has their old
            // times. The lint's marks below are drawn at those old times.
            if (selected && Drag == TDrag::Dots) time += DragDelta;
            const float x = XOf(time);
            if (x < PlotLeft - kReach || x > PlotRight + kReach) continue;
            const float middle = top + kRowHeight / 2;
            draw.AddQuadFilled(ImVec2(x, middle - 5), ImVec2(x + 4, middle), ImVec2(x, middle + 5),
                               ImVec2(x - 4, middle), selected ? kSelected : kDot);
            if (dots[i].HasValues() && x + 6 > labelEnd) {
                char value[32];
                std::snprintf(value, sizeof value, "%.6g", static_cast<double>(dots[i].FirstValue()));
                draw.AddText(ImVec2(x + 6, top + 1), kDimText, value);
                labelEnd = x + 6 + ImGui::CalcTextSize(value).x + 4;
            }
        }
        for (const TSyncFinding& finding : findings) {
            // A finding may concern no dot, so its number is checked before it is used as an
            // index.
            if (finding.Channel != c || finding.Dot < 0 || size_t(finding.Dot) >= dots.size()) continue;
            const float x = XOf(dots[size_t(finding.Dot)].Time);
            if (x < PlotLeft || x > PlotRight) continue;
            draw.AddRectFilled(ImVec2(x - 1, top), ImVec2(x + 3, top + kRowHeight),
                               Colour(TimelineLook::SeverityColour(finding.Error ? 1 : 0)));
        }
    }
    // The music's loudness, scaled so its loudest moment fills the row.
    const float musicTop = RowTop(PartRows() + ChannelRows());
    draw.AddText(ImVec2(origin.x + 2, musicTop + kMusicHeight / 2 - 7), kText,
                 Loudness.empty() ? "music ..." : "music");
    if (!Loudness.empty()) {
        // The small lower limit keeps a silent piece from dividing by zero.
        const float peak = std::max(*std::max_element(Loudness.begin(), Loudness.end()), 1e-6f);
        const float middle = musicTop + kMusicHeight / 2, reach = kMusicHeight / 2 - 2;
        const double perPixel = ViewSpan / (PlotRight - PlotLeft);
        for (float x = std::floor(PlotLeft); x < PlotRight; x += 1.0f) {
            const double from = TimeAt(x);
            const long first = std::max(0L, static_cast<long>(std::floor(from)));
            // Loudness has one entry per centisecond, so times serve directly as indices. With
            // 1000 centiseconds of view over 100 pixels, the pixel at time 200 covers entries 200
            // to 209. Rounding the end up gives a close zoom, where a pixel is shorter than one
            // entry, at least one to show.
            const long last =
                std::min(static_cast<long>(Loudness.size()), static_cast<long>(std::ceil(from + perPixel)));
            if (first >= last) continue;
            // The loudest entry under the pixel, not the average, so short hits stay visible when
            // zoomed out.
            const float level = *std::max_element(Loudness.begin() + first, Loudness.begin() + last);
            const float half = std::round(level / peak * reach);
            draw.AddLine(ImVec2(x, middle - half), ImVec2(x, middle + half + 1),
                         Colour(TimelineLook::kMusic));
        }
    }
    draw.PopClipRect();

    draw.PushClipRect(ImVec2(PlotLeft, CanvasTop), ImVec2(PlotRight, CanvasBottom), true);
    // Drawn last, outside the rows' clip rectangle, so the line crosses the ruler as well and lies
    // over the dots.
    const float playhead = XOf(Host.PanelTime());
    draw.AddLine(ImVec2(playhead, CanvasTop), ImVec2(playhead, CanvasBottom), kPlayhead, 1.5f);
    if (Drag == TDrag::Box)
        draw.AddRectFilled(ImVec2(std::min(PressX, mouse.x), std::min(PressY, mouse.y)),
                           ImVec2(std::max(PressX, mouse.x), std::max(PressY, mouse.y)), kBox);
    draw.PopClipRect();
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Gestures

void TTimelinePanel::PressAt(float x, float y, int modifiers) {
    PressX = x;
    PressY = y;
    DragDelta = 0.0;
    PreviewDelta = 0.0;
    Previewed = false;
    const int row = RowAt(y);
    if (row == -1) {
        Drag = TDrag::Seek;
        // No real seek time is negative, so the DragTo call below seeks on the press itself,
        // without waiting for the pointer to move.
        LastSeek = -1.0;
        DragTo(x, y, modifiers);
        return;
    }
    if (row < 0 || x < PlotLeft) return;
    if (row < PartRows()) {
        const TPart& part = Editor.GetModel().Parts[size_t(row)];
        // The start is tested first, so when a window is so narrow that both edges are within
        // reach, the start is the one grabbed.
        if (std::abs(x - XOf(part.Start)) <= kReach) {
            Drag = TDrag::WindowStart;
            Anchor = part.Start;
        } else if (std::abs(x - XOf(part.Stop)) <= kReach) {
            Drag = TDrag::WindowStop;
            Anchor = part.Stop;
        }
        DragPart = row;
        return;
    }
    const int channel = row - PartRows();
    const TDotRef dot = DotAt(channel, x);
    if (dot.Dot < 0) {
        // Shift keeps what is selected, so the box adds to it on release.
        if (!(modifiers & kModShift)) Selection.clear();
        SelectionChanged();
        Drag = TDrag::Box;
        return;
    }
    if (modifiers & kModShift) {
        // erase reports whether the dot was there, which makes this a toggle.
        if (!Selection.erase(dot)) Selection.insert(dot);
    } else if (!Selection.count(dot)) {
        // A dot that is already selected leaves the selection alone; pressing one of a group is
        // how the whole group is dragged.
        Selection = {dot};
    }
    SelectionChanged();
    // False after a Shift-press has just taken the dot out of the selection; no drag starts then.
    if (Selection.count(dot)) {
        Drag = TDrag::Dots;
        Anchor = Editor.GetModel().Channels[size_t(dot.Channel)].Dots[size_t(dot.Dot)].Time;
    }
}

void TTimelinePanel::DragTo(float x, float, int modifiers) {
    switch (Drag) {
    case TDrag::Seek: {
        const double time = std::max(0.0, std::round(TimeAt(x)));
        // The time is rounded to whole centiseconds, so holding the pointer still does not seek
        // again on each frame.
        if (time != LastSeek) Host.PanelSeek(time);
        LastSeek = time;
        break;
    }
    case TDrag::Dots:
    case TDrag::WindowStart:
    case TDrag::WindowStop:
        // The grabbed dot or edge lands on the grid; the others keep their distance to it.
        DragDelta = Snap(Anchor + TimeAt(x) - TimeAt(PressX), modifiers) - Anchor;
        // Without this, a mere click on a dot that lies off the grid would snap it to the nearest
        // line and count as an edit.
        if (std::abs(x - PressX) < 2.0f) DragDelta = 0.0; // a click, not a drag
        if (Drag == TDrag::Dots) PreviewDrag();
        break;
    case TDrag::Pan:
        ViewStart = Anchor - (x - PressX) / (PlotRight - PlotLeft) * ViewSpan;
        break;
    default:
        break;
    }
}

void TTimelinePanel::PreviewDrag() {
    // With snapping, many pointer positions give the same delta. Returning here avoids parsing and
    // linting the whole script again for a look already shown.
    if (DragDelta == PreviewDelta) return;
    const double now = Host.PanelTime();
    bool near = Previewed; // once shown, the show follows the dots wherever they go
    for (const TDotRef& dot : Selection) {
        const double time = Editor.GetModel().Channels[size_t(dot.Channel)].Dots[size_t(dot.Dot)].Time;
        // Both the old and the new place count. With the playhead at 1000, a dot at 2000 dragged
        // by -750 lands at 1250, within reach, and is shown.
        near = near || std::abs(time - now) <= kPreviewReach ||
               std::abs(time + DragDelta - now) <= kPreviewReach;
    }
    if (!near) return;
    // On a copy: the look is no edit of its own (no undo step, nothing to save).
    TScriptEditor look(Editor.GetText());
    // The same choice between one dot and several as in ReleaseAt, so the look matches what
    // letting go would do.
    const TEditResult result = Selection.size() == 1
                                   ? look.MoveDot(*Selection.begin(), Anchor + DragDelta)
                                   : look.MoveDots({Selection.begin(), Selection.end()}, DragDelta);
    if (!result) return; // the lint would refuse it: the last look stays
    PreviewDelta = DragDelta;
    Previewed = true;
    Host.PanelPreviewScript(look.GetText());
}

void TTimelinePanel::ReleaseAt(float x, float y, int modifiers) {
    // Takes in the pointer's last position. It has to run before Drag is cleared, because DragTo
    // chooses its work by Drag.
    DragTo(x, y, modifiers);
    const TDrag drag = Drag;
    // Cleared before the edit is made, so the drawing that follows no longer adds DragDelta to
    // dots that have already moved.
    Drag = TDrag::None;
    const bool previewed = Previewed;
    Previewed = false;
    if ((drag == TDrag::Dots || drag == TDrag::WindowStart || drag == TDrag::WindowStop) &&
        DragDelta == 0.0) {
        if (previewed) Host.PanelPreviewScript(Editor.GetText()); // the look goes: nothing was edited
        return;
    }
    switch (drag) {
    case TDrag::Dots: {
        const TEditResult result = Selection.size() == 1
                                       ? Editor.MoveDot(*Selection.begin(), Anchor + DragDelta)
                                       : Editor.MoveDots({Selection.begin(), Selection.end()}, DragDelta);
        Take(result, "moved");
        // Take sends nothing to the host when an edit is refused, so the show would go on with the
        // last look. This puts the editor's text back.
        if (!result && previewed) Host.PanelPreviewScript(Editor.GetText());
        SelectionChanged();
        break;
    }
    case TDrag::WindowStart:
    case TDrag::WindowStop: {
        const TPart& part = Editor.GetModel().Parts[size_t(DragPart)];
        // The edge that was not dragged keeps its time from the model.
        Take(Editor.SetPartWindow(DragPart, drag == TDrag::WindowStart ? Anchor + DragDelta : part.Start,
                                  drag == TDrag::WindowStop ? Anchor + DragDelta : part.Stop),
             "window moved");
        break;
    }
    case TDrag::Box: {
        // The box can be drawn in any direction, so its corners are put in order first. A row
        // counts as soon as the box touches it; a dot counts by its middle.
        const float left = std::min(PressX, x), right = std::max(PressX, x);
        const float top = std::min(PressY, y), bottom = std::max(PressY, y);
        for (int c = 0; c < ChannelRows(); ++c) {
            const float rowTop = RowTop(PartRows() + c);
            if (rowTop + kRowHeight < top || rowTop > bottom) continue;
            const std::vector<TSyncDot>& dots = Editor.GetModel().Channels[size_t(c)].Dots;
            for (size_t i = 0; i < dots.size(); ++i) {
                const float dotX = XOf(dots[i].Time);
                if (dotX >= left && dotX <= right) Selection.insert({c, int(i)});
            }
        }
        SelectionChanged();
        break;
    }
    default:
        break;
    }
}

void TTimelinePanel::AddDotAt(float x, float y) {
    const int row = RowAt(y);
    // The ruler and the places without a row are negative, so this one test turns them away along
    // with the parts.
    if (row < PartRows() || x < PlotLeft) return;
    const int channel = row - PartRows();
    // A double click on a dot adds no second one on top of it.
    if (DotAt(channel, x).Dot >= 0) return;
    const double time = std::max(0.0, Snap(TimeAt(x), Application::Modifiers()));
    // The new dot says what the one before it says, so the part's signal does not jump.
    std::vector<float> values{0.0f};
    double before = -1e300;
    for (const TSyncDot& dot : Editor.GetModel().Channels[size_t(channel)].Dots) {
        // Looks for the latest dot at or before the new time that has values. With values 1 at
        // 100, none at 200 and 5 at 300, a new dot at 250 gets 1. If nothing comes before it, it
        // gets a single 0.
        if (dot.Time <= time && dot.Time > before && dot.HasValues()) {
            before = dot.Time;
            values = dot.GetValues();
        }
    }
    const TEditResult result = Editor.AddDot(channel, time, values);
    Take(result, "added");
    if (result) {
        // The new dot becomes the selection, so its values can be typed straight away.
        Selection = {result.Added};
        SelectionChanged();
    }
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Edits, undo, saving

void TTimelinePanel::Take(const TEditResult& result, const char* what) {
    if (!result) {
        Status = "refused: " + result.Refusal;
        StatusIsError = true;
        Log("edit", "%s", Status.c_str());
        return;
    }
    Status = what;
    StatusIsError = false;
    Log("edit", "timeline: %s", what);
    Host.PanelTakeScript(Editor.GetText());
}

void TTimelinePanel::Undo(bool redo) {
    if (!(redo ? Editor.Redo() : Editor.Undo())) return;
    // Dots may have other numbers in the restored version, so the old selection could point at the
    // wrong ones.
    Selection.clear();
    SelectionChanged();
    Status = redo ? "redone" : "undone";
    StatusIsError = false;
    Log("edit", "timeline: %s", Status.c_str());
    Host.PanelTakeScript(Editor.GetText());
}

void TTimelinePanel::Save() {
    const TSaveResult result = File.Save(Editor.GetText());
    if (result) {
        // Updated after a successful save and not before, so a failed one still reads as "edited".
        SavedText = Editor.GetText();
        SaveRefusal.clear();
        Status = "saved " + ScriptFileName;
        StatusIsError = false;
        Log("edit", "saved %s", ScriptFileName.c_str());
        return;
    }
    Log("edit", "not saved: %s", result.Message.c_str());
    if (result.Status == TSaveStatus::ChangedOnDisk) {
        // Goes into SaveRefusal instead of Status, which makes DrawControls offer the reload, the
        // second file and going on.
        SaveRefusal = result.Message;
    } else {
        Status = result.Message;
        StatusIsError = true;
    }
}

void TTimelinePanel::ReloadFromDisk() {
    std::string text, error;
    // Nothing is replaced until the read has succeeded, so a file that cannot be read costs no
    // edits, and a refusal on show keeps its buttons.
    if (!File.Read(text, error)) {
        Status = error;
        StatusIsError = true;
        return;
    }
    Editor.Replace(text);
    SavedText = text;
    SaveRefusal.clear();
    Selection.clear();
    SelectionChanged();
    Status = "reloaded " + ScriptFileName;
    StatusIsError = false;
    Host.PanelTakeScript(text);
}

void TTimelinePanel::ScriptReadFromDisk(const std::string& text) {
    // Unsaved edits win over a script changed from outside: the editor keeps its text and the user
    // decides at the next save.
    if (Editor.GetText() != SavedText) {
        Status = ScriptFileName + " changed on disk; the edits here are kept (Ctrl+S offers a reload)";
        StatusIsError = true;
        return;
    }
    std::string read, error;
    // Read again from the file, as in the constructor, so the editor holds the bytes on disk. The
    // text passed in is used when that fails.
    if (File.Read(read, error)) {
        Editor.Replace(read);
        SavedText = read;
    } else {
        Editor.Replace(text);
        SavedText = text;
    }
    Selection.clear();
    SelectionChanged();
}

// To be called after each change of the selection or of the script under it. It refills the value
// field for a single dot, empties it otherwise, and drops a single selected dot that the model no
// longer has.
void TTimelinePanel::SelectionChanged() {
    ValuesText[0] = '\0';
    if (Selection.size() != 1) return;
    const TDotRef dot = *Selection.begin();
    const TSyncDemo& demo = Editor.GetModel();
    // The casts turn a negative number into a huge one, so this one comparison catches both ends.
    if (size_t(dot.Channel) >= demo.Channels.size() ||
        size_t(dot.Dot) >= demo.Channels[size_t(dot.Channel)].Dots.size()) {
        Selection.clear();
        return;
    }
    const std::string text =
        FormatValues(demo.Channels[size_t(dot.Channel)].Dots[size_t(dot.Dot)].GetValues());
    std::snprintf(ValuesText, sizeof ValuesText, "%s", text.c_str());
}

void TTimelinePanel::TapTempo() {
    const double now = Host.PanelTime();
    // A long pause starts a new count. So does a time that has not moved on, as after a seek
    // backwards or with the show standing still, and this also keeps the beat below above zero.
    if (!Taps.empty() && (now - Taps.back() > kTapGap || now <= Taps.back())) Taps.clear();
    Taps.push_back(now);
    if (Taps.size() < 2) {
        Status = "tap on every beat";
        StatusIsError = false;
        return;
    }
    // The average over the whole count, so one uneven tap matters less the more there are. Taps at
    // 100, 150, 198 and 250 give 150 / 3 = 50 centiseconds, and 6000 / 50 = 120 BPM. The last tap
    // sets where the beats lie.
    const double beat = (Taps.back() - Taps.front()) / double(Taps.size() - 1);
    Grid.Bpm = 6000.0 / beat;
    Grid.Phase = Taps.back();
    BpmField = Grid.Bpm;
    SaveGrid();
}

void TTimelinePanel::SaveGrid() {
    std::string error;
    if (Grid.Save(GridFile, error)) {
        // From here on the grid counts as the file's, so one the worker finds later does not
        // replace it. If saving fails, the new grid still holds in memory.
        GridFromFile = true;
        char text[128];
        std::snprintf(text, sizeof text, "grid %.2f BPM, kept in %s", Grid.Bpm, GridFile.c_str());
        Status = text;
        StatusIsError = false;
    } else {
        Status = error;
        StatusIsError = true;
    }
}
