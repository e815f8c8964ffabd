// The engine's OpenGL error check, called between OpenGL steps with a label naming the step.
#pragma once

#include <string>

// Reads glGetError once; a non-zero code is logged with the step ("gl: Invalid enum (texture upload)") and
// shown in a message box (caption "fel", the text alone), through the message reporter where one is set.
// Returns the code.
int CheckGLError(const char* step);
// The text for a code; codes outside the table get "Unknown OpenGL error 0x0507" style text.
const char* GLErrorText(int code);
