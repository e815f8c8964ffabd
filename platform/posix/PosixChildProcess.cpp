// Child processes over fork/exec with pipes for their inputs. Input 0 is the child's descriptor 0, input i
// its descriptor i + 2, which it opens as /dev/fd/N.
#include "platform/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The child's descriptor for input `index`.
int ChildDescriptor(size_t index) {
    return index == 0 ? 0 : static_cast<int>(index) + 2;
}

// Above every descriptor the child is given, so moving them into place overwrites none still to be moved.
constexpr int kFirstSpareDescriptor = 64;

void CloseAll(std::vector<int>& fds) {
    for (int& fd : fds) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

} // namespace

struct TChildProcess::Impl {
    std::vector<int> Inputs; // the write ends, by input index; -1 once closed
    int Pid = -1;
};

TChildProcess::TChildProcess() : Self(new Impl) {}

TChildProcess::~TChildProcess() {
    if (Self->Pid > 0) Kill();
    Finish();
}

std::string TChildProcess::GetInputPath(int index) {
    return "/dev/fd/" + std::to_string(ChildDescriptor(static_cast<size_t>(index)));
}

bool TChildProcess::Start(const std::vector<std::string>& arguments, int extraInputs) {
    StartError.clear();
    if (arguments.empty() || Self->Pid > 0) {
        StartError = arguments.empty() ? "nothing to run" : "already running";
        return false;
    }
    std::signal(SIGPIPE, SIG_IGN); // a child that dies shows up as a failed write, not a killed parent
    std::vector<int> readEnds;
    int report[2] = {-1, -1}; // the child's exec error, if any; closed by a successful exec
    bool made = pipe2(report, O_CLOEXEC) == 0;
    for (int i = 0; made && i <= extraInputs; ++i) {
        int fds[2];
        made = pipe2(fds, O_CLOEXEC) == 0;
        if (made) {
            readEnds.push_back(fds[0]);
            Self->Inputs.push_back(fds[1]);
        }
    }
    if (!made) {
        StartError = std::strerror(errno);
        for (int fd : report)
            if (fd >= 0) close(fd);
        CloseAll(readEnds);
        CloseAll(Self->Inputs);
        Self->Inputs.clear();
        return false;
    }
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<int> moved(readEnds.size()); // made here: the child must not allocate
    Self->Pid = fork();
    if (Self->Pid == 0) {
        // Child: only calls that are safe after fork in a threaded process, until exec.
        setpgid(0, 0); // out of the terminal's foreground group: Ctrl-C does not reach it
        signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        int spare = kFirstSpareDescriptor;
        const int reportFd = fcntl(report[1], F_DUPFD_CLOEXEC, spare++);
        for (size_t i = 0; i < readEnds.size(); ++i)
            moved[i] = fcntl(readEnds[i], F_DUPFD_CLOEXEC, spare++);
        for (size_t i = 0; i < readEnds.size(); ++i)
            dup2(moved[i], ChildDescriptor(i)); // the copy dup2 makes stays open across exec
        execvp(argv[0], argv.data());
        const int error = errno;
        if (write(reportFd, &error, sizeof error) < 0) {
        }
        _exit(127);
    }
    const int forkError = errno;
    close(report[1]);
    CloseAll(readEnds);
    if (Self->Pid < 0) {
        StartError = std::strerror(forkError);
        close(report[0]);
        CloseAll(Self->Inputs);
        Self->Inputs.clear();
        return false;
    }
    int error = 0;
    ssize_t n;
    while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (n > 0) {
        StartError = error == ENOENT ? "not found" : std::strerror(error);
        Finish();
        Self->Inputs.clear();
        return false;
    }
    return true;
}

bool TChildProcess::Write(int index, const void* data, size_t size) {
    if (index < 0 || static_cast<size_t>(index) >= Self->Inputs.size() ||
        Self->Inputs[static_cast<size_t>(index)] < 0) {
        return false;
    }
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(Self->Inputs[static_cast<size_t>(index)], p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool TChildProcess::SetInputCapacity(int index, size_t bytes) {
    if (index < 0 || static_cast<size_t>(index) >= Self->Inputs.size() ||
        Self->Inputs[static_cast<size_t>(index)] < 0) {
        return false;
    }
    return fcntl(Self->Inputs[static_cast<size_t>(index)], F_SETPIPE_SZ, static_cast<int>(bytes)) >= 0;
}

void TChildProcess::CloseInput(int index) {
    if (index < 0 || static_cast<size_t>(index) >= Self->Inputs.size()) return;
    int& fd = Self->Inputs[static_cast<size_t>(index)];
    if (fd >= 0) close(fd);
    fd = -1;
}

void TChildProcess::Kill() {
    if (Self->Pid > 0) kill(Self->Pid, SIGKILL);
}

TChildExit TChildProcess::Finish() {
    CloseAll(Self->Inputs);
    if (Self->Pid <= 0) return {false, "never started"};
    int status = 0;
    while (waitpid(Self->Pid, &status, 0) < 0 && errno == EINTR) {
    }
    Self->Pid = -1;
    if (WIFEXITED(status)) {
        return {WEXITSTATUS(status) == 0, "exit status " + std::to_string(WEXITSTATUS(status))};
    }
    if (WIFSIGNALED(status)) return {false, "killed by " + SignalName(WTERMSIG(status))};
    return {false, "ended with wait status " + std::to_string(status)};
}

std::string SignalName(int number) {
    const char* name = sigabbrev_np(number);
    return name ? std::string("SIG") + name : "signal " + std::to_string(number);
}

int CommandExitCode(int systemResult) {
    if (systemResult == -1) return -1;
    if (WIFEXITED(systemResult)) return WEXITSTATUS(systemResult);
    if (WIFSIGNALED(systemResult)) return 128 + WTERMSIG(systemResult);
    return -1;
}
