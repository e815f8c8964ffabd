// Counts the heap allocations one thread makes, and tells ours from the GL driver's: malloc, calloc,
// realloc and the aligned forms are replaced in this test program (operator new ends in malloc), and each
// allocation is put down to the first caller on its stack that is either our code or the driver.
#pragma once

#include <string>
#include <vector>

struct TAllocationCount {
    long Ours = 0;   // made by our code (this program, or the plug-in libraries we build)
    long Driver = 0; // made inside the GL driver, on a GL call of ours
    long Other = 0;  // neither on the stack (the C or C++ library on its own)
    // Where our allocations came from (symbol+offset or module+offset), the first few.
    std::vector<std::string> OurCallers;
};

// Starts counting on the calling thread; other threads (the driver's workers) are never counted.
void StartCountingAllocations();
TAllocationCount StopCountingAllocations();
