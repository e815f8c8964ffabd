// vellum_2: plays the demo from the working directory until Escape; --edit for the demo maker's loop.
#include "parts/Registration.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Window.h"
#include "runtime/DemoDriver.h"

#include <cstring>

int main(int argc, char** argv) {
    OpenMissingStandardStreams();
    FailWritesPastFileSizeLimit(); // F12's screenshot
    bool edit = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--edit") != 0) {
            Log("vellum",
                "unknown argument %s; usage: vellum_2 [--edit] (windowed, sync.nsk reloaded when it "
                "changes, keys to pause, seek and loop, Tab shows what runs)",
                argv[i]);
            return 2;
        }
        edit = true;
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
