// The seam between the shared platform files and a backend folder (sdl/, win32/, web/), for platform/ only.
// A backend implements the backend halves of the public headers (platform/README.md lists them) and what is
// declared in namespace Backend below; the shared files offer it the plain functions at the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class TPlatformWindow;

namespace Backend {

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

// Makes a new file that must not exist yet (permissions as umask gives any new file), open for binary
// writing. nullptr with `error` set to the errno value (EEXIST when the name is taken) on failure.
std::FILE* CreateNewFile(const std::string& name, int& error);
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

// The device's thread: fills `frames` stereo frames for the device with the playing stream's music (silence
// when nothing plays). Never blocks, never allocates.
void MixAudio(int16_t* out, int frames);

// A termination request: Escape's way (signal 0) or a signal's (SIGINT, a console's Ctrl-C, ...). Safe to
// call from a signal handler; the first signal is the one TerminationSignal reports.
void RequestTermination(int signal);
// Hands a key press to the window's OnKeyDown, with Shift's state for KeyWithShift.
void DeliverKeyDown(TPlatformWindow& window, int virtualKey, bool shift);

// Called by MakeGLCurrent for the context it made current (named as CurrentGLContextId names it): loads the
// binding if nothing has, starts a GL source on a context's first make-current, and resolves the entries
// beyond GL 1.1 and GLCaps when another context than last time is current.
void BindCurrentGLContext(TPlatformWindow* window, uint64_t context);
