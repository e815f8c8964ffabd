// Line widths and point sizes the loaded libraries (the plug-ins) ask of the system's GL, scaled: the
// capture draws the 800 x 600 picture into a larger framebuffer, and these two calls are the only ones
// the plug-ins make that count pixels of the show.
//
// Where the dynamic linker looks in the program before the GL library (ELF), the program defines
// glLineWidth and glPointSize itself and passes the scaled value on to the GL library's own; the program
// must export the two names (the capture's link does, FixedGLExports.list). A Windows DLL binds its GL calls
// to opengl32.dll itself and a page's plug-ins draw through FixedGL: there this does nothing.
#pragma once

// `scale` framebuffer pixels to a pixel of the show (1 leaves every call as it is); with a context current,
// since GL's initial width and size are set again, scaled. False where the system cannot scale them.
bool SetLibraryGLPixelScale(float scale);
