// vellum_2: plays the demo from the working directory until Escape; --edit for the demo maker's loop.
#include "parts/Registration.h"
#include "platform/Allocator.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "runtime/DemoDriver.h"

#include <cstring>

int main(int argc, char** argv) {
    KeepLargeBlocksInHeap();
    bool edit = false;
    bool console = false;
    const char* unknown = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--edit") == 0) {
            edit = true;
        } else if (std::strcmp(argv[i], "--console") == 0) {
            console = true;
        } else if (!unknown) {
            unknown = argv[i];
        }
    }
    // Claimed before the log opens: the run already going keeps its log file.
    const bool alone = Application::ClaimSoleRun("vellum_2");
    OpenProgramLog(alone ? "vellum_2" : nullptr, console);
    OpenMissingStandardStreams();
    FailWritesPastFileSizeLimit(); // F12's screenshot
    if (unknown) {
        Log("vellum",
            "unknown argument %s; usage: vellum_2 [--edit] [--console] (--edit: windowed, sync.nsk reloaded "
            "when it changes, keys to pause, seek and loop, Tab shows what runs; --console: on Windows, the "
            "log in a console window too)",
            unknown);
        return 2;
    }
    if (!alone) {
        // Two shows would share one display mode, and the first to end would restore it under the other.
        Log("vellum", "the show is already running; this start ends");
        ShowMessageBox("vellum", "The show is already running.");
        return 1;
    }
    // Unseen, the demo could not be ended with Escape: without a display the capture tool is the way.
    if (!Application::InitializeVideo()) {
        Log("vellum", "%s; vellum_capture (or ./run) renders the demo without one",
            Application::VideoError().c_str());
        return 1;
    }
    TDemoDriver driver(RegisterDemoParts, edit);
    return driver.Run();
}
