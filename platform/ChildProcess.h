// Child processes fed through pipes (the capture tool's encoder).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class TChildProcess {
public:
    TChildProcess() = default;
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // Starts `arguments[0]` (searched on PATH) with its standard input and `extraInputs` further
    // descriptors (3, 4, ...) connected to pipes this process writes. False when it cannot start.
    bool Start(const std::vector<std::string>& arguments, int extraInputs);
    // Writes all bytes to input `index` (0 = standard input, 1 = descriptor 3, ...); false on a broken pipe.
    bool Write(int index, const void* data, size_t size);
    // Asks for a pipe buffer of `bytes` on input `index`, so large writes go in fewer, larger steps; the
    // system may grant less. False when it refused.
    bool SetInputCapacity(int index, size_t bytes);
    // Closes one input: the child sees its end.
    void CloseInput(int index);
    // Closes every input and waits for the child; returns its exit status (-1 when it did not exit normally).
    int Finish();

private:
    std::vector<int> Inputs;
    int Pid = -1;
};
