// vellum_2: plays the demo from the working directory until Escape.
#include "DemoDriver.h"
#include "parts/Registration.h"

int main() {
    TDemoDriver driver(RegisterDemoParts);
    return driver.Run();
}
