// vellum_2: plays the demo from the working directory until Escape; --edit for the demo maker's loop.
#include "parts/Registration.h"
#include "platform/Window.h"
#include "runtime/DemoDriver.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    bool edit = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--edit") == 0) {
            edit = true;
        } else {
            std::fprintf(stderr,
                         "usage: vellum_2 [--edit]\n"
                         "  --edit  windowed; sync.nsk is reloaded when it changes; keys to pause, seek\n"
                         "          and loop; Tab shows what runs\n");
            return 2;
        }
    }
    // Unseen, the demo could not be ended with Escape: without a display the capture tool is the way.
    if (!Application::InitializeVideo()) {
        std::fprintf(stderr, "vellum: %s; vellum_capture (or ./run) renders the demo without one\n",
                     Application::VideoError().c_str());
        return 1;
    }
    TDemoDriver driver(RegisterDemoParts, edit);
    return driver.Run();
}
