// Line widths and point sizes the plug-ins ask for, in pixels of the 800 x 600 show, scaled to the
// framebuffer the capture draws into.
//
// The capture draws the picture into a framebuffer of its scaled size, so everything GL measures from the
// framebuffer (the default viewport and scissor box, the projection's aspect, the text's projection, the
// device's read-back) scales by itself. What a caller gives as a count of pixels does not: glLineWidth and
// glPointSize, which only the plug-ins call. They call GL themselves, so the scale is applied where their
// calls enter GL: with the system's GL this program exports glLineWidth and glPointSize, which the dynamic
// linker binds the plug-ins' calls to before the GL library's (the program comes first in the lookup
// order), and they pass the scaled value on; with --gl fixedgl every call already goes through FixedGL,
// which scales them itself (FixedGLSetPixelScale).
#pragma once

// `scale` framebuffer pixels to a pixel of the show (1 leaves every call as it is).
void SetPluginPixelScale(float scale);
