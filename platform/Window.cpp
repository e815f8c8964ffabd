// The windows' bookkeeping that every backend has in common: the window's record, the list of windows, the
// video's state and its one report of a missing display. The window system's own calls are the backend's
// (Backend.h: InitializeVideo, CreateNativeWindow, ...).
#include "platform/Window.h"

#include "platform/Backend.h"
#include "platform/Log.h"

#include <algorithm>

namespace {

// Constructing a window makes its backend record, brings video up if no window has tried yet, and
// then either creates the native window or stores an error in the record. Show, SetBounds and
// SetBordered write the record first and then hand it to the backend, which reads the new values
// from there. The list and the video's outcome are shared by all windows through one static
// record.
enum class TVideo { NotTried, Ready, NoDisplay };

struct TWindowState {
    std::vector<TPlatformWindow*> All; // oldest first
    TVideo Video = TVideo::NotTried;
    std::string VideoError;
    // Set by the first window that meets the missing display; later ones only carry the error in
    // their own record.
    bool NoDisplayReported = false;
};
TWindowState Windows;

} // namespace

const std::vector<TPlatformWindow*>& PlatformWindows() {
    return Windows.All;
}

// False before the first attempt as well as after a failed one; asking here never starts the
// video.
bool VideoReady() {
    return Windows.Video == TVideo::Ready;
}

//----------------------------------------------------------------------------------------------------------
// TPlatformWindow

TPlatformWindow::TPlatformWindow(const std::string& caption, int width, int height)
    : Self(Backend::NewWindowRecord()) {
    Self->Caption = caption;
    Self->Width = width;
    Self->Height = height;
    if (Application::InitializeVideo()) {
        Backend::CreateNativeWindow(*Self);
    } else {
        Self->Error = "cannot create window: " + Windows.VideoError;
        if (!Windows.NoDisplayReported) {
            Windows.NoDisplayReported = true;
            Log("window", "%s", Windows.VideoError.c_str());
        }
    }
    // A window that failed is listed too, so a listed window may have no native one behind it.
    Windows.All.push_back(this);
}

TPlatformWindow::~TPlatformWindow() {
    // The list holds plain pointers, so the window must leave it before its memory goes.
    Windows.All.erase(std::remove(Windows.All.begin(), Windows.All.end(), this), Windows.All.end());
}

const std::string& TPlatformWindow::GetError() const {
    return Self->Error;
}

void TPlatformWindow::Show() {
    Self->Visible = true;
    Backend::ShowNativeWindow(*Self);
}

void TPlatformWindow::SetBounds(int left, int top, int width, int height) {
    Self->Placed = true;
    Self->Left = left;
    Self->Top = top;
    Self->Width = width;
    Self->Height = height;
    Backend::PlaceNativeWindow(*Self);
}

void TPlatformWindow::SetBordered(bool bordered) {
    Self->Bordered = bordered;
    Backend::SetNativeWindowBorder(*Self);
}

void TPlatformWindow::GetClientSize(int& width, int& height) const {
    Backend::GetNativeClientSize(*Self, width, height);
}

//----------------------------------------------------------------------------------------------------------
// Application

bool Application::InitializeVideo() {
    // A failure is remembered like a success: the backend is asked once, and later calls get the
    // same answer.
    if (Windows.Video == TVideo::NotTried)
        Windows.Video = Backend::InitializeVideo(Windows.VideoError) ? TVideo::Ready : TVideo::NoDisplay;
    return Windows.Video == TVideo::Ready;
}

const std::string& Application::VideoError() {
    return Windows.VideoError;
}
