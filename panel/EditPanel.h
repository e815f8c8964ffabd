// The edit mode's timeline panel: the script's part windows, channels, dots, the music and the lint's
// findings on a time axis over the lower part of the show, edited with the pointer through the script editor.
// The edit mode sees it through this interface; a build without ImGui has none (MakeEditPanel gives nullptr).
#pragma once

#include <memory>
#include <string>

class TPlatformWindow;

// What the panel asks of the edit mode.
class TEditPanelHost {
public:
    virtual ~TEditPanelHost() = default;
    // The playhead, centiseconds.
    virtual double PanelTime() = 0;
    virtual void PanelSeek(double time) = 0;
    // The script the editor made (the lint has no errors on it): the show takes it as a reload does, the
    // parts brought to the current time.
    virtual void PanelTakeScript(const std::string& text) = 0;
    // What the script would be if the drag in progress ended here: shown for a look (not an edit, not
    // saved), as often as the show can afford; the drag's end sends the script that holds. A host may
    // ignore it.
    virtual void PanelPreviewScript(const std::string& /*text*/) {}
};

class TEditPanel {
public:
    virtual ~TEditPanel() = default;

    virtual bool IsShown() const = 0;
    virtual void SetShown(bool shown) = 0;
    // A key press (the window's OnKeyDown) with its modifiers (TModifier): true when the panel took it
    // (Ctrl+S, Ctrl+Z, ... always; Delete and typing into a field while it is shown).
    virtual bool KeyDown(int key, int modifiers) = 0;
    // Draws over the frame while shown, with every GL state it touches given back.
    virtual void Draw() = 0;
    // The file watch saw the script's file change: true when it is the panel's own save.
    virtual bool IsOwnSave() const = 0;
    // The show took the script from its file: the editor takes those bytes too, unless it holds edits not
    // saved yet (kept, and the panel says the file changed).
    virtual void ScriptReadFromDisk(const std::string& text) = 0;
};

// Needs the current rendering context. `scriptFile` is the script's file, `scriptText` its bytes as the show
// read them, `musicFile` the music (its loudness and beat grid). nullptr where this build has no panel.
std::unique_ptr<TEditPanel> MakeEditPanel(TPlatformWindow& window, TEditPanelHost& host,
                                          const std::string& scriptFile, const std::string& scriptText,
                                          const std::string& musicFile);
