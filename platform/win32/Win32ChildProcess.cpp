// Child processes through CreateProcessA. Input 0 is the child's standard input (an anonymous pipe); input
// i >= 1 a named pipe of this process, "\\.\pipe\vellum-<process id>-<i>", which the child opens by name
// (Windows hands a child no descriptors beyond the three standard ones).
#include "platform/win32/Win32Platform.h"

#include "platform/ChildProcess.h"

namespace {

// A command line the C runtime's argument parser splits back into `arguments`.
std::string CommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty()) line += ' ';
        if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
            line += argument;
            continue;
        }
        line += '"';
        size_t backslashes = 0;
        for (char c : argument) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            // Backslashes before a quote are doubled, and the quote escaped.
            line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        line.append(backslashes * 2, '\\');
        line += '"';
    }
    return line;
}

struct TInput {
    HANDLE Handle = INVALID_HANDLE_VALUE;
    bool Named = false;     // a named pipe: overlapped, and connected on first use
    bool Connected = false; // the child opened it
};

} // namespace

struct TChildProcess::Impl {
    std::vector<TInput> Inputs;
    HANDLE Process = nullptr;
    HANDLE Event = nullptr; // for the named pipes' overlapped calls

    void Close(TInput& input) {
        if (input.Handle != INVALID_HANDLE_VALUE) CloseHandle(input.Handle);
        input.Handle = INVALID_HANDLE_VALUE;
    }
    // Waits for an overlapped call on a named pipe to end, or for the child to end first (the call is then
    // cancelled). False unless the call succeeded.
    bool Await(TInput& input, OVERLAPPED& overlapped, BOOL started, DWORD& moved) {
        if (!started && GetLastError() != ERROR_IO_PENDING) return false;
        HANDLE waits[2] = {Event, Process};
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
            CancelIo(input.Handle);
            GetOverlappedResult(input.Handle, &overlapped, &moved, TRUE);
            return false;
        }
        return GetOverlappedResult(input.Handle, &overlapped, &moved, FALSE) != FALSE;
    }
};

TChildProcess::TChildProcess() : Self(new Impl) {}

TChildProcess::~TChildProcess() {
    if (Self->Process) Kill();
    Finish();
    if (Self->Event) CloseHandle(Self->Event);
}

std::string TChildProcess::GetInputPath(int index) {
    if (index == 0) return "pipe:0";
    return "\\\\.\\pipe\\vellum-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(index);
}

bool TChildProcess::Start(const std::vector<std::string>& arguments, int extraInputs) {
    StartError.clear();
    if (arguments.empty() || Self->Process) {
        StartError = arguments.empty() ? "nothing to run" : "already running";
        return false;
    }
    if (!Self->Event) Self->Event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childInput = nullptr;
    TInput standardInput;
    bool made = CreatePipe(&childInput, &standardInput.Handle, &inherit, 1 << 20) != FALSE;
    if (made) SetHandleInformation(standardInput.Handle, HANDLE_FLAG_INHERIT, 0);
    if (made) Self->Inputs.push_back(standardInput);
    for (int i = 1; made && i <= extraInputs; ++i) {
        TInput input;
        input.Named = true;
        input.Handle =
            CreateNamedPipeA(GetInputPath(i).c_str(),
                             PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                             PIPE_TYPE_BYTE | PIPE_WAIT, 1, 1 << 20, 0, 0, nullptr);
        made = input.Handle != INVALID_HANDLE_VALUE;
        if (made) Self->Inputs.push_back(input);
    }
    if (!made) {
        StartError = Win32ErrorText(GetLastError());
        if (childInput) CloseHandle(childInput);
        for (TInput& input : Self->Inputs)
            Self->Close(input);
        Self->Inputs.clear();
        return false;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    std::wstring wideLine = WidePath(CommandLine(arguments));
    // A group of its own: the console's Ctrl-C does not reach it, so this process decides how it ends.
    const BOOL started = CreateProcessW(nullptr, &wideLine[0], nullptr, nullptr, TRUE,
                                        CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &process);
    const DWORD error = GetLastError();
    CloseHandle(childInput);
    if (!started) {
        StartError = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? "not found"
                                                                                    : Win32ErrorText(error);
        for (TInput& input : Self->Inputs)
            Self->Close(input);
        Self->Inputs.clear();
        return false;
    }
    CloseHandle(process.hThread);
    Self->Process = process.hProcess;
    return true;
}

bool TChildProcess::Write(int index, const void* data, size_t size) {
    if (index < 0 || static_cast<size_t>(index) >= Self->Inputs.size()) return false;
    TInput& input = Self->Inputs[static_cast<size_t>(index)];
    if (input.Handle == INVALID_HANDLE_VALUE) return false;
    const char* p = static_cast<const char*>(data);
    if (!input.Named) {
        while (size > 0) {
            DWORD written = 0;
            const DWORD chunk = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
            if (!WriteFile(input.Handle, p, chunk, &written, nullptr) || written == 0) return false;
            p += written;
            size -= written;
        }
        return true;
    }
    if (!input.Connected) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = Self->Event;
        ResetEvent(Self->Event);
        const BOOL connected = ConnectNamedPipe(input.Handle, &overlapped);
        DWORD unused = 0;
        input.Connected =
            GetLastError() == ERROR_PIPE_CONNECTED || Self->Await(input, overlapped, connected, unused);
        if (!input.Connected) return false;
    }
    while (size > 0) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = Self->Event;
        ResetEvent(Self->Event);
        const DWORD chunk = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
        DWORD written = 0;
        const BOOL done = WriteFile(input.Handle, p, chunk, nullptr, &overlapped);
        if (!Self->Await(input, overlapped, done, written) || written == 0) return false;
        p += written;
        size -= written;
    }
    return true;
}

bool TChildProcess::SetInputCapacity(int, size_t) {
    // A pipe's buffer is given when the pipe is made (1 MiB here); it cannot be changed afterwards.
    return false;
}

void TChildProcess::CloseInput(int index) {
    if (index < 0 || static_cast<size_t>(index) >= Self->Inputs.size()) return;
    Self->Close(Self->Inputs[static_cast<size_t>(index)]);
}

void TChildProcess::Kill() {
    if (Self->Process) TerminateProcess(Self->Process, 1);
}

TChildExit TChildProcess::Finish() {
    for (TInput& input : Self->Inputs)
        Self->Close(input);
    Self->Inputs.clear();
    if (!Self->Process) return {false, "never started"};
    WaitForSingleObject(Self->Process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(Self->Process, &code);
    CloseHandle(Self->Process);
    Self->Process = nullptr;
    return {code == 0, "exit status " + std::to_string(code)};
}
