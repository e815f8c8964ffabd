// vellum_2: plays the demo from the working directory until Escape.
#include "parts/Registration.h"
#include "platform/Log.h"
#include "platform/Window.h"
#include "runtime/DemoDriver.h"

#include <cstdio>

int main() {
    // Unseen, the demo could not be ended with Escape: without a display the capture tool is the way.
    if (!Application::InitializeVideo()) {
        Log("vellum", "%s; vellum_capture (or ./run) renders the demo without one",
            Application::VideoError().c_str());
        return 1;
    }
    TDemoDriver driver(RegisterDemoParts);
    return driver.Run();
}
