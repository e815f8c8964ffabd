// Child processes over fork/exec with pipes for their inputs.
#include "platform/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a program fed through pipes. Start forks it, Write sends bytes to an input by index, and
// Finish closes every input before reaping the child. Destruction goes through Finish too, so it
// blocks until the child ends.
TChildProcess::~TChildProcess() {
    Finish();
}

bool TChildProcess::Start(const std::vector<std::string>& arguments, int extraInputs) {
    if (arguments.empty() || Pid > 0) return false;
    std::signal(SIGPIPE, SIG_IGN); // a child that dies shows up as a failed write, not a killed parent
    std::vector<int> readEnds;
    for (int i = 0; i <= extraInputs; ++i) {
        int fds[2];
        // Close-on-exec keeps the write ends out of the new program; holding one itself, it would
        // never see end of input.
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        readEnds.push_back(fds[0]);
        Inputs.push_back(fds[1]);
    }
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Pid = fork();
    if (Pid == 0) {
        // Child: the read ends become descriptors 0, 3, 4, ...
        for (size_t i = 0; i < readEnds.size(); ++i) {
            // Input 1 becomes 3 and input 2 becomes 4; 1 and 2 stay the inherited stdout and
            // stderr.
            const int target = i == 0 ? 0 : static_cast<int>(i) + 2;
            int fd = readEnds[i];
            if (fd == target) {
                // dup2 clears close-on-exec on its copy; a descriptor already in place needs that
                // done by hand.
                fcntl(fd, F_SETFD, 0);
            } else {
                dup2(fd, target);
            }
        }
        execvp(argv[0], argv.data());
        // Reached only when exec fails: Start has still returned true, and Finish reports 127.
        _exit(127);
    }
    for (int fd : readEnds)
        close(fd);
    return Pid > 0;
}

bool TChildProcess::Write(int index, const void* data, size_t size) {
    if (index < 0 || static_cast<size_t>(index) >= Inputs.size() || Inputs[static_cast<size_t>(index)] < 0) {
        return false;
    }
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // A pipe may take only part of the data, so the loop resumes after the n bytes accepted.
        ssize_t n = write(Inputs[static_cast<size_t>(index)], p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool TChildProcess::SetInputCapacity(int index, size_t bytes) {
    if (index < 0 || static_cast<size_t>(index) >= Inputs.size() || Inputs[static_cast<size_t>(index)] < 0) {
        return false;
    }
    return fcntl(Inputs[static_cast<size_t>(index)], F_SETPIPE_SZ, static_cast<int>(bytes)) >= 0;
}

void TChildProcess::CloseInput(int index) {
    if (index < 0 || static_cast<size_t>(index) >= Inputs.size()) return;
    int& fd = Inputs[static_cast<size_t>(index)];
    if (fd >= 0) close(fd);
    fd = -1;
}

int TChildProcess::Finish() {
    // Must precede waitpid: a child reading to end of input would otherwise never exit.
    for (size_t i = 0; i < Inputs.size(); ++i)
        CloseInput(static_cast<int>(i));
    if (Pid <= 0) return -1;
    int status = 0;
    while (waitpid(Pid, &status, 0) < 0 && errno == EINTR) {
    }
    Pid = -1;
    // A child killed by a signal also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
