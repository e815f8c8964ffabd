// The Windows backend: Win32 windows and the message pump, WGL contexts and pixel formats
// (DescribePixelFormat on a hidden probe window), ChangeDisplaySettingsA, MessageBoxA, LoadLibraryW, the
// performance counter, files (UTF-8 paths through the wide calls), child processes over CreateProcess and
// pipes, the console's control handler for termination requests, the crash filter, and the log file of a
// program of the windows subsystem.
//
// What a port must provide (this folder is one answer; platform/README.md has the full list):
//   Window.h       TPlatformWindow whole, and of Application: InitializeVideo, VideoError, UseOffscreenVideo,
//                  ProcessMessages, ShowCursor, InstallSignalHandlers, TerminationExitStatus
//   GLContext.h    the pixel formats, contexts, GetGLProcAddress, swaps and the swap interval; and
//                  Backend::MakeGLCurrent, CurrentGLContext, DeleteGLContext, kOpenGLLibraryName,
//                  kGluLibraryName
//   DisplayMode.h  ApplyDisplayMode, RestoreDisplayMode
//   Backend.h      the audio device (Win32AudioDevice.cpp), the message box, files, libraries
//   the rest       Timer.h, ChildProcess.h, LibraryFile.h, Environment.h, FileWatch's Read, OpenRegularFile,
//                  OpenMissingStandardStreams, ProgramDirectory, SetMessageBoxProgram
// The backend's state is the one record below.
#pragma once

#include "platform/Window.h"

#include "platform/win32/WindowsApi.h"
// windows.h's macro for ReplaceFileA would rename Backend::ReplaceFile.
#undef ReplaceFile

#include <string>
#include <vector>

struct TPlatformWindow::Impl {
    HWND Window = nullptr;
    HDC Dc = nullptr; // the window's own device context (its class has CS_OWNDC)
    std::string Caption;
    int Left = CW_USEDEFAULT, Top = CW_USEDEFAULT;
    int Width = 0, Height = 0;
    bool Visible = false;
    bool Bordered = false;
    int PixelFormat = 0; // the format set on the window, 0 while none is
    std::string Error;   // why the window, its surface or its context could not be made; empty when all are

    // Creates (or re-creates: a window's pixel format is set once) the window with the stored geometry.
    bool Create();
    void Destroy();
};

enum class TWin32Video { NotTried, Ready, NoDisplay };

struct TWin32State {
    // Video and windows
    std::vector<TPlatformWindow*> AllWindows;
    TWin32Video Video = TWin32Video::NotTried;
    std::string VideoError;
    bool Offscreen = false; // windows stay hidden: tools and tests draw and read back without showing them
    bool NoDisplayReported = false;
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
