// The seam between the shared platform files and a backend folder (sdl/, win32/, web/), for platform/ only.
// A backend implements the backend halves of the public headers (platform/README.md lists them) and what is
// declared in namespace Backend below; the shared files offer it the plain functions at the end.
#pragma once

#include "platform/GLContext.h"
#include "platform/Window.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// What every backend keeps of a window: what was asked of it and why it failed. The shared Window.cpp keeps
// it up to date and keeps the list of windows; the backend's record (Backend::NewWindowRecord) derives from
// it and adds the native handles. Deleting the record closes the native window.
struct TPlatformWindow::Impl {
    virtual ~Impl() = default;

    std::string Caption;
    bool Placed = false; // Left and Top were set; until then the window system places the window
    int Left = 0, Top = 0;
    int Width = 0, Height = 0;
    bool Visible = false;
    bool Bordered = false;
    int PixelFormat = 0; // the format set on the surface, 0 while none is
    std::string Error;   // why the window, its surface or its context could not be made; empty when all are
};

namespace Backend {

//----------------------------------------------------------------------------------------------------------
// [SECTION] Windows (shared: Window.cpp, GLContext.cpp)

// Brings the window system up; false with `error` saying why when there is no display. Asked once:
// Application::InitializeVideo keeps the answer.
bool InitializeVideo(std::string& error);
// A new window's record, of the backend's own type (derived from TPlatformWindow::Impl).
std::unique_ptr<TPlatformWindow::Impl> NewWindowRecord();
// The native window's calls, each on a record NewWindowRecord made. Makes the native window from the
// record once the video is up (again: replacing the one made before, as a new surface may need); false
// with the record's Error saying why.
bool CreateNativeWindow(TPlatformWindow::Impl& window);
// Each brings the native window, when there is one, in line with the record just changed.
void ShowNativeWindow(TPlatformWindow::Impl& window);      // Visible
void PlaceNativeWindow(TPlatformWindow::Impl& window);     // Left, Top, Width, Height
void SetNativeWindowBorder(TPlatformWindow::Impl& window); // Bordered
// The size of the window's drawing area; 0 x 0 without a native window.
void GetNativeClientSize(TPlatformWindow::Impl& window, int& width, int& height);
// Gives the window's surface this format; false with the window's Error saying why. The shared side then
// records the format's index.
bool SetSurfaceFormat(TPlatformWindow& window, const TPlatformPixelFormat& format);
// An OpenGL context for the window's surface (not asked while GLContextsAreES: CreateESContext is then);
// nullptr with the window's Error saying why.
TGLContextHandle CreateGLContext(TPlatformWindow& window);

//----------------------------------------------------------------------------------------------------------
// [SECTION] Threads and waiting (shared: Application.cpp, DecodedMusic.cpp)

// Whether the program may run threads beside its main one; without, the music is decoded before it plays.
extern const bool kHasThreads;
// Gives up the processor for at least the given milliseconds (0: the rest of the time slice). Where the
// thread must not block (a page), the host gets its turn meanwhile. Backends that may block call SleepThread.
void Sleep(unsigned milliseconds);
// Gives the crash handlers a stack of their own, so a stack overflow is still named (posix/PosixSignals);
// false where the system has none (a page, whose traps are no signals).
bool SetCrashStack(void* stack, size_t size);

//----------------------------------------------------------------------------------------------------------
// [SECTION] Audio device (shared: platform/PlayedStream.cpp)

// How the played stream learns what is audible now.
enum class TAudioClock {
    // Nothing is heard (a dummy device): the monotonic clock, never ahead of the decoder.
    Clock,
    // A device paced by sleeps that keeps what it is handed (SDL's disk writer): the monotonic clock, never
    // ahead of what was handed over.
    HandedClock,
    // A real device that says nothing of its progress: estimated from when each buffer was handed over.
    Estimate,
    // A real device that counts the frames it has played (waveOutGetPosition, an audio clock):
    // AudioDevicePlayedFrames.
    Counter,
};

struct TAudioDeviceInfo {
    TAudioClock Clock = TAudioClock::Clock;
    int BufferFrames = 0;  // frames handed over per MixAudio call (Estimate)
    int LatencyFrames = 0; // frames the device holds after a buffer has been handed over (Estimate)
};

// Opens the default output device at 44100 Hz, stereo, signed 16-bit, paused. From then on the device's own
// thread calls MixAudio for every buffer it wants. False with `error` saying why when there is none.
bool OpenAudioDevice(TAudioDeviceInfo& info, std::string& error);
void StartAudioDevice(); // buffers flow (again)
void PauseAudioDevice(); // no more MixAudio calls until the next start
void CloseAudioDevice();
// Holds off MixAudio while held: a stream is taken off the device under this lock.
void LockAudioDevice();
void UnlockAudioDevice();
// Frames the device has played since it was opened, silence included; only asked of a Counter device.
int64_t AudioDevicePlayedFrames();

//----------------------------------------------------------------------------------------------------------
// [SECTION] Files (shared: Stream.cpp, AtomicFile.cpp)

// Makes a new file that must not exist yet (permissions as umask gives any new file), open for writing: its
// descriptor, or -1 with errno set (EEXIST when the name is taken).
int CreateNewFile(const std::string& name);
// A stream for binary writing over the descriptor, which it then owns; nullptr with errno set (the
// descriptor stays open).
std::FILE* OpenFileStream(int descriptor);
void CloseFileDescriptor(int descriptor);
// Sees the file's data onto the disk; 0, or the errno value.
int SyncFileToDisk(std::FILE* file);
// Gives the file at `from` the name `to`, replacing any file there in one step; 0, or the errno value.
int ReplaceFile(const std::string& from, const std::string& to);

//----------------------------------------------------------------------------------------------------------
// [SECTION] Dynamic libraries (shared: DynamicLibrary.cpp)

// What a library name becomes on disk: "<name>" + this (".so", ".dll").
extern const char* const kLibrarySuffix;
// Loads the library at `path` (a path: as it is; a plain file name: through the system's search path);
// nullptr with `error` saying why.
void* OpenLibrary(const std::string& path, std::string& error);
void* FindLibrarySymbol(void* library, const std::string& symbol, std::string& error);

//----------------------------------------------------------------------------------------------------------
// [SECTION] Message boxes (shared: MessageBox.cpp)

// Shows a modal box with one OK button and returns once it is closed, or at once when a termination request
// arrives meanwhile (Application::TerminationSignal, polled). False when no box could be shown.
bool ShowMessageBox(const std::string& caption, const std::string& text);

//----------------------------------------------------------------------------------------------------------
// [SECTION] OpenGL (shared: OpenGL.cpp, GLContext.cpp)

// The system's OpenGL and GLU libraries, loaded by these names ("libGL.so.1", "opengl32.dll").
extern const char* const kOpenGLLibraryName;
extern const char* const kGluLibraryName;

// Makes the context current on the window (both null: none current). False when the window system refuses.
bool MakeGLCurrent(TPlatformWindow* window, void* context);
// The context current on this thread, nullptr when none is.
void* CurrentGLContext();
void DeleteGLContext(void* context);

//----------------------------------------------------------------------------------------------------------
// [SECTION] Crashes (POSIX: posix/PosixSignals.cpp)

// What a crash runs before the process ends (the display mode back), from a signal handler; nullptr: none.
void SetCrashRestore(void (*restore)());

} // namespace Backend

//----------------------------------------------------------------------------------------------------------
// [SECTION] What the shared files offer a backend

// The windows made and not yet deleted, oldest first.
const std::vector<TPlatformWindow*>& PlatformWindows();
// Whether Application::InitializeVideo has brought the window system up.
bool VideoReady();
// Blocks the calling thread for at least the given milliseconds (0: yields the rest of its time slice).
void SleepThread(unsigned milliseconds);

// The device's thread: fills `frames` stereo frames for the device with the playing stream's music (silence
// when nothing plays). Never blocks, never allocates.
void MixAudio(int16_t* out, int frames);

// A termination request: Escape's way (signal 0) or a signal's (SIGINT, a console's Ctrl-C, ...). Safe to
// call from a signal handler; the first signal is the one TerminationSignal reports.
void RequestTermination(int signal);
// Hand an event to the window's handler, with the modifiers held (TModifier) for Modifiers and KeyWithShift.
// The event's window: the one the window system names, or (nullptr: it named none of ours) the oldest window.
void DeliverKeyDown(TPlatformWindow* window, int virtualKey, int modifiers);
void DeliverKeyUp(TPlatformWindow* window, int virtualKey, int modifiers);
void DeliverPointerMove(TPlatformWindow* window, int x, int y, int modifiers);
void DeliverPointerButton(TPlatformWindow* window, int button, int clicks, int x, int y, int modifiers);
void DeliverWheel(TPlatformWindow* window, float notches, int modifiers);
void DeliverText(TPlatformWindow* window, const char* utf8, int modifiers);

// Called by MakeGLCurrent for the context it made current (named as CurrentGLContextId names it): loads the
// binding if nothing has, starts a GL source on a context's first make-current, and resolves the entries
// beyond GL 1.1 and GLCaps when another context than last time is current.
void BindCurrentGLContext(TPlatformWindow* window, uint64_t context);
