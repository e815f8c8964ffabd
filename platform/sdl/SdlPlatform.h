// The Linux backend: SDL2 for windows and key events, GL contexts and pixel formats (GLX under X11, EGL
// otherwise), the display mode, the audio device and message boxes; POSIX for files, libraries, child
// processes and signals (the files of ../posix/, which its CMakeLists.txt takes in).
//
// What a port must provide (this folder is one answer; platform/README.md has the full list):
//   Backend.h      InitializeVideo, NewWindowRecord (the window record below) and the native window's calls
//                  (CreateNativeWindow, Show..., Place..., ...); SetSurfaceFormat, CreateGLContext,
//                  MakeGLCurrent, CurrentGLContext, DeleteGLContext, kOpenGLLibraryName, kGluLibraryName;
//                  the audio device, the message box, files, libraries, kHasThreads, Sleep
//   Window.h       of Application: UseOffscreenVideo, ProcessMessages (keys through DeliverKeyDown, a closed
//                  window through RequestTermination), ShowCursor, InstallSignalHandlers,
//                  TerminationExitStatus
//   GLContext.h    EnumeratePixelFormats, CreateESContext, GetGLProcAddress, SwapWindowBuffers,
//                  HasSwapControl, SetSwapInterval, GetSwapInterval
//   DisplayMode.h  ApplyDisplayMode, RestoreDisplayMode
//   the rest       Timer.h, ChildProcess.h, LibraryFile.h, Environment.h, FileWatch's Read, OpenRegularFile,
//                  OpenMissingStandardStreams, ProgramDirectory, SetMessageBoxProgram
// The shared files keep the bookkeeping (the window's fields, the list of windows, the contexts' names).
// The backend's state is the one record below, each window's its window record.
#pragma once

#include "platform/Backend.h"

#include <SDL2/SDL.h>

#include <string>

// A window's record: the shared one and the SDL window made from it (re-made, taking the current GL
// attributes, for another surface).
struct TSdlWindow final : TPlatformWindow::Impl {
    SDL_Window* Window = nullptr;
    ~TSdlWindow() override;
};

inline TSdlWindow& SdlWindowOf(TPlatformWindow::Impl& record) {
    return static_cast<TSdlWindow&>(record);
}
inline TSdlWindow& SdlWindowOf(TPlatformWindow& window) {
    return SdlWindowOf(window.GetImpl());
}

struct TSdlState {
    bool Offscreen = false; // windows draw into pbuffers, not onto a display
    // Audio
    SDL_AudioDeviceID AudioDevice = 0;
    // Message boxes: the program that shows one; empty: the one beside the running program
    std::string BoxProgram;
};
extern TSdlState Sdl;
