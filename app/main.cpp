// vellum_2: plays the demo from the working directory until Escape.
#include "parts/Registration.h"
#include "platform/Window.h"
#include "runtime/DemoDriver.h"

#include <cstdio>

int main() {
    // Unseen, the demo could not be ended with Escape: without a display the capture tool is the way.
    if (!Application::InitializeVideo()) {
        std::fprintf(stderr, "vellum: %s; vellum_capture (or ./run) renders the demo without one\n",
                     Application::VideoError().c_str());
        return 1;
    }
    TDemoDriver driver(RegisterDemoParts);
    return driver.Run();
}
