// The OpenGL error check: one glGetError per call, non-zero codes reported with the caption "fel".
#include "engine/GLError.h"

#include "platform/Log.h"
#include "platform/MessageBox.h"

#include "platform/OpenGL.h"

#include <cstdio>

const char* GLErrorText(int code) {
    switch (code) {
    case 0:
        return "No error";
    case 1280:
        return "Invalid enum";
    case 1281:
        return "Invalid value";
    case 1282:
        return "Invalid operation";
    case 1283:
        return "Stack overflow";
    case 1284:
        return "Stack underflow";
    case 1285:
        return "Out of memory";
    }
    // Only valid until the next unknown code; the engine runs on one thread.
    static char unknown[48];
    std::snprintf(unknown, sizeof unknown, "Unknown OpenGL error 0x%04X", static_cast<unsigned>(code));
    return unknown;
}

int CheckGLError(const char* step) {
    const int code = static_cast<int>(glGetError());
    if (code == 0) return 0;
    const char* text = GLErrorText(code);
    Log("gl", "%s (%s)", text, step ? step : "");
    ShowMessageBox("fel", text);
    return code;
}
