// The Linux backend: SDL2 for windows and key events, GL contexts and pixel formats (GLX under X11, EGL
// otherwise), the display mode, the audio device and message boxes; POSIX for files, libraries, child
// processes and signals (the files of ../posix/, which its CMakeLists.txt takes in).
//
// What a port must provide (this folder is one answer; platform/README.md has the full list):
//   window.h       TPlatformWindow whole, and of Application: InitializeVideo, VideoError, UseOffscreenVideo,
//                  ProcessMessages (keys through DeliverKeyDown, a closed window through RequestTermination),
//                  ShowCursor, InstallSignalHandlers, TerminationExitStatus
//   GLContext.h    EnumeratePixelFormats, SetWindowPixelFormat, CreateGLContext (an ES 3.0 one while
//                  GLContextsAreES), CreateESContext, GetGLProcAddress, SwapWindowBuffers, HasSwapControl,
//                  SetSwapInterval, GetSwapInterval, GetWindowPixelFormat; and Backend::MakeGLCurrent,
//                  CurrentGLContext, DeleteGLContext, kOpenGLLibraryName, kGluLibraryName
//   DisplayMode.h  ApplyDisplayMode, RestoreDisplayMode
//   Backend.h      the audio device, the message box, files, libraries
//   the rest       Timer.h, ChildProcess.h, LibraryFile.h, FileWatch's Read, OpenRegularFile,
//                  OpenMissingStandardStreams, ProgramDirectory, SetMessageBoxProgram
// The backend's state is the one record below.
#pragma once

#include "platform/Window.h"

#include <SDL2/SDL.h>

#include <string>
#include <vector>

struct TPlatformWindow::Impl {
    SDL_Window* Window = nullptr;
    std::string Caption;
    int Left = SDL_WINDOWPOS_CENTERED, Top = SDL_WINDOWPOS_CENTERED;
    int Width = 0, Height = 0;
    bool Visible = false;
    bool Bordered = false;
    int PixelFormat = 0; // the format last set on the surface, 0 for the default one
    std::string Error;   // why the window, its surface or its context could not be made; empty when all are

    // Creates (or re-creates, taking the current GL attributes) the SDL window with the stored geometry.
    bool Create();
    void Destroy();
};

enum class TSdlVideo { NotTried, Ready, NoDisplay };

struct TSdlState {
    // Video and windows
    std::vector<TPlatformWindow*> AllWindows;
    TSdlVideo Video = TSdlVideo::NotTried;
    std::string VideoError;
    bool Offscreen = false; // windows draw into pbuffers, not onto a display
    bool NoDisplayReported = false;
    // Audio
    SDL_AudioDeviceID AudioDevice = 0;
    // Message boxes: the program that shows one; empty: the one beside the running program
    std::string BoxProgram;
};
extern TSdlState Sdl;

// The platform window an SDL window id belongs to, for routing events; nullptr when none.
TPlatformWindow* FindPlatformWindow(Uint32 windowId);
