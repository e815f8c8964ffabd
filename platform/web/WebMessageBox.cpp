// Message boxes as text on the page (and in the console): a page cannot wait for a box to be closed.
#include "platform/Backend.h"
#include "platform/MessageBox.h"
#include "platform/web/WebPage.h"

bool Backend::ShowMessageBox(const std::string& caption, const std::string& text) {
    ShowPageError(caption + ": " + text);
    return true;
}

// There is no box program in a page.
void SetMessageBoxProgram(const std::string&) {}
