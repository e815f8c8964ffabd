// Modal message boxes, behind a reporter that headless tools and tests replace so nothing blocks.
#pragma once

#include <functional>
#include <string>

using TMessageReporter = std::function<void(const std::string& caption, const std::string& text)>;

// Shows a modal box with one OK button and returns when it is closed (or reports through the installed
// reporter). A termination signal (Application::TerminationSignal) takes the box away and returns at once;
// once one has arrived, boxes are written to stderr instead. Where no box can be shown, the text goes to
// stderr as "caption: text".
void ShowMessageBox(const std::string& caption, const std::string& text);
// Replaces the reporter; an empty function restores the modal box. Returns the previous one.
TMessageReporter SetMessageReporter(TMessageReporter reporter);
// A reporter that writes "caption: text" to stderr.
TMessageReporter StderrMessageReporter();
// The program that shows a box, run as `program caption text` and expected to exit 0 once the box is
// closed; by default vellum_message_box beside the running program. An empty path restores the default.
void SetMessageBoxProgram(const std::string& path);
