// Child processes fed through pipes (the capture tool's encoder).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// How a child ended.
struct TChildExit {
    bool Success = false;    // it exited with status 0
    std::string Description; // "exit status 1", "killed by SIGKILL", "never started"
};

class TChildProcess {
public:
    TChildProcess();
    // A child still running is ended at once.
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // Starts `arguments[0]` (searched on PATH) with its standard input and `extraInputs` further inputs
    // connected to pipes this process writes. The child is kept from the terminal's interrupt (Ctrl-C), so
    // that this process decides how it ends. False when it cannot start, GetStartError saying why ("not
    // found" for a program that is not there).
    bool Start(const std::vector<std::string>& arguments, int extraInputs);
    const std::string& GetStartError() const { return StartError; }
    // The file name under which the child opens input `index` (1 = the first extra input) to read it; valid
    // before Start, so it can go into the arguments.
    static std::string GetInputPath(int index);

    // Writes all bytes to input `index` (0 = standard input); false once the child stopped reading.
    bool Write(int index, const void* data, size_t size);
    // Asks for a pipe buffer of `bytes` on input `index`, so large writes go in fewer, larger steps; the
    // system may grant less. False when it refused.
    bool SetInputCapacity(int index, size_t bytes);
    // Closes one input: the child sees its end.
    void CloseInput(int index);
    // Ends the child at once (its output is not wanted); writes to it fail from then on.
    void Kill();
    // Closes every input and waits for the child to end.
    TChildExit Finish();

    struct Impl; // the backend's: the child and the pipes to it

private:
    std::unique_ptr<Impl> Self;
    std::string StartError;
};

// A signal's name: "SIGTERM" for 15; "signal N" for one without a name.
std::string SignalName(int number);
// The exit code of a command std::system ran: its own, or 128 + the signal number when a signal ended it
// (the way shells report it); -1 when it could not be run.
int CommandExitCode(int systemResult);
