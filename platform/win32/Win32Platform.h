// The Windows backend: Win32 windows and the message pump, WGL contexts and pixel formats
// (DescribePixelFormat on a hidden probe window), ChangeDisplaySettingsA, MessageBoxA, LoadLibraryW, the
// performance counter, files (UTF-8 paths through the wide calls), child processes over CreateProcess and
// pipes, the console's control handler for termination requests, the crash filter, and the log file of a
// program of the windows subsystem.
//
// What a port must provide (platform/README.md has the full list), file by file here:
//   Win32Window.cpp       InitializeVideo (the window class), NewWindowRecord and the native window's calls;
//                         of Application: UseOffscreenVideo, ProcessMessages, ShowCursor; kHasThreads, Sleep
//   Win32GLContext.cpp    EnumeratePixelFormats, SetSurfaceFormat, CreateGLContext, CreateESContext (none),
//                         GetGLProcAddress, the swaps and their interval; MakeGLCurrent, CurrentGLContext,
//                         DeleteGLContext, kOpenGLLibraryName, kGluLibraryName
//   Win32DisplayMode.cpp  ApplyDisplayMode, RestoreDisplayMode
//   Win32AudioDevice.cpp  the audio device; Win32MessageBox.cpp the message box and SetMessageBoxProgram
//   Win32Files.cpp        new files, their streams, syncing and replacing them, OpenRegularFile,
//                         OpenMissingStandardStreams, FileWatch's Read
//   Win32DynamicLibrary.cpp  libraries, LibraryFile.h, ProgramDirectory; Win32ChildProcess.cpp ChildProcess.h
//   Win32Signals.cpp      InstallSignalHandlers, TerminationExitStatus; Win32System.cpp Timer.h,
//   Environment.h
// The shared files keep the bookkeeping (the window's fields, the list of windows, the contexts' names).
// The backend's state is the one record below, each window's its window record.
#pragma once

#include "platform/Backend.h"

#include "platform/win32/WindowsApi.h"
// windows.h's macro for ReplaceFileA would rename Backend::ReplaceFile.
#undef ReplaceFile

#include <string>

// A window's record: the shared one and the window of kWindowClassName made from it (re-made for another
// pixel format: a window's is set once).
struct TWin32Window final : TPlatformWindow::Impl {
    HWND Window = nullptr;
    HDC Dc = nullptr; // the window's own device context (its class has CS_OWNDC)
    ~TWin32Window() override;
};

inline TWin32Window& Win32WindowOf(TPlatformWindow::Impl& record) {
    return static_cast<TWin32Window&>(record);
}
inline TWin32Window& Win32WindowOf(TPlatformWindow& window) {
    return Win32WindowOf(window.GetImpl());
}

struct TWin32State {
    // Video and windows
    bool Offscreen = false; // windows stay hidden: tools and tests draw and read back without showing them
    HINSTANCE Instance = nullptr;
    bool CursorHidden = false;
    // Display mode: whether the display runs in a mode this process set
    bool ModeChanged = false;
    // Message boxes: the box up now, taken away by a termination request from the console
    HWND Box = nullptr;
};
extern TWin32State Win32;

// The window class of the demo's windows.
extern const char* const kWindowClassName;

// Paths are UTF-8 inside the program; the system's wide calls take them. A path that is not UTF-8 came from
// the command line, in the ANSI code page, and is read as such.
std::wstring WidePath(const std::string& path);
std::string Utf8Path(const std::wstring& path);

// Text for a Win32 error code ("access is denied"), lower case first, without the trailing line break.
std::string Win32ErrorText(DWORD error);
