// The engine's OpenGL error check, called between OpenGL steps with a label naming the step.
#pragma once

#include <functional>
#include <string>

// Reads glGetError once; a non-zero code is reported (text, caption "fel"). Returns the code.
int CheckGLError(const char* step);

using TGLErrorReporter = std::function<void(const std::string& text, const char* step)>;
// Replaces the reporter and returns the previous one; an empty function restores the message box.
TGLErrorReporter SetGLErrorReporter(TGLErrorReporter reporter);
// For headless tools and tests: "gl: <text> (<step>)" on stderr instead of a blocking box.
void UseStderrGLErrorReporter();
// The text for a code; codes outside the table get "Unknown OpenGL error 0x0507" style text.
const char* GLErrorText(int code);
