// Modal message boxes, behind a reporter that headless tools and tests replace so nothing blocks.
#pragma once

#include <functional>
#include <string>

using TMessageReporter = std::function<void(const std::string& caption, const std::string& text)>;

// Shows a modal box with one OK button and returns when it is closed (or reports through the
// installed reporter).
void ShowMessageBox(const std::string& caption, const std::string& text);
// Replaces the reporter; an empty function restores the modal box. Returns the previous one.
TMessageReporter SetMessageReporter(TMessageReporter reporter);
// A reporter that writes "caption: text" to stderr.
TMessageReporter StderrMessageReporter();
