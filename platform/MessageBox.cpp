// Modal message boxes: the reporter headless tools and tests install, stderr once the run is being ended or
// where no box can be shown, and the backend's box otherwise.
#include "platform/MessageBox.h"

#include "platform/Backend.h"
#include "platform/Window.h"

#include <cstdio>
#include <utility>

namespace {

struct TMessageBoxState {
    TMessageReporter Reporter;
};
TMessageBoxState Boxes;

void ReportOnStderr(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

} // namespace

void ShowMessageBox(const std::string& caption, const std::string& text) {
    if (Boxes.Reporter) {
        Boxes.Reporter(caption, text);
        return;
    }
    // A run that is being ended puts up no more boxes.
    if (Application::TerminationSignal() != 0 || !Backend::ShowMessageBox(caption, text))
        ReportOnStderr(caption, text);
}

TMessageReporter SetMessageReporter(TMessageReporter reporter) {
    TMessageReporter previous = std::move(Boxes.Reporter);
    Boxes.Reporter = std::move(reporter);
    return previous;
}

TMessageReporter StderrMessageReporter() {
    return ReportOnStderr;
}
