// ffmpeg.exe for the Windows build's tests under Wine, where there is no ffmpeg for Windows: runs this
// machine's /usr/bin/ffmpeg with the arguments it was given, their Windows paths turned into Unix ones
// ("Z:\a\b.mkv" through Wine's drive mapping; a relative "a\b.mkv" as "a/b.mkv": Wine starts a Unix program
// in the Unix form of the current folder). A Windows pipe handed to a Unix program carries nothing, and Wine
// gives no handle to wait on for one, so the standard input (the frames) is first read to its end into a
// file, ffmpeg then runs under /bin/sh on that file, and the shell writes ffmpeg's exit status into a file
// that this program waits for. Enough for the short stretches the tests encode.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

typedef char*(CDECL* TUnixFileName)(const WCHAR*);
typedef WCHAR*(CDECL* TDosFileName)(const char*);

// Appends `argument` to `line`, quoted so that a C runtime (and Wine, for a Unix program) splits it back.
static void Append(WCHAR* line, const WCHAR* argument) {
    size_t at = wcslen(line);
    if (at) line[at++] = L' ';
    line[at++] = L'"';
    size_t backslashes = 0;
    for (const WCHAR* c = argument; *c; ++c) {
        if (*c == L'\\') {
            ++backslashes;
        } else {
            if (*c == L'"') {
                for (size_t i = 0; i <= backslashes; ++i)
                    line[at++] = L'\\';
            }
            backslashes = 0;
        }
        line[at++] = *c;
    }
    for (size_t i = 0; i < backslashes; ++i)
        line[at++] = L'\\';
    line[at++] = L'"';
    line[at] = 0;
}

// The argument with a Windows path in it made a Unix one; other arguments as they are.
static WCHAR* UnixArgument(const WCHAR* argument, TUnixFileName unixFileName) {
    WCHAR* copy = _wcsdup(argument);
    const int drive =
        iswalpha(argument[0]) && argument[1] == L':' && (argument[2] == L'\\' || argument[2] == L'/');
    if (drive && unixFileName) {
        char* path = unixFileName(argument);
        if (path) {
            const int size = MultiByteToWideChar(CP_UTF8, 0, path, -1, NULL, 0);
            free(copy);
            copy = malloc(sizeof(WCHAR) * (size_t)size);
            MultiByteToWideChar(CP_UTF8, 0, path, -1, copy, size);
            HeapFree(GetProcessHeap(), 0, path);
            return copy;
        }
    }
    if (wcschr(copy, L'\\') && !wcschr(copy, L' ')) {
        for (WCHAR* c = copy; *c; ++c)
            if (*c == L'\\') *c = L'/';
    }
    return copy;
}

int main(void) {
    int count = 0;
    WCHAR** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    const HMODULE kernel = GetModuleHandleW(L"kernel32");
    const TUnixFileName unixFileName =
        (TUnixFileName)(void (*)(void))GetProcAddress(kernel, "wine_get_unix_file_name");
    const TDosFileName dosFileName =
        (TDosFileName)(void (*)(void))GetProcAddress(kernel, "wine_get_dos_file_name");
    WCHAR* shell = dosFileName ? dosFileName("/bin/sh") : NULL;
    if (!shell) {
        fputs("ffmpeg.exe: not under Wine\n", stderr);
        return 127;
    }
    // Room for the shell's part, and for each argument quoted or made a Unix path.
    size_t size = 1024 + 8 * MAX_PATH;
    for (int i = 1; i < count; ++i)
        size += 2 * wcslen(arguments[i]) + 3 + 4 * MAX_PATH;
    WCHAR* line = calloc(size, sizeof(WCHAR));
    // The input and ffmpeg's exit status, in files of their own.
    WCHAR folder[MAX_PATH], status[MAX_PATH], input[MAX_PATH + 8];
    GetTempPathW(MAX_PATH, folder);
    if (!GetTempFileNameW(folder, L"ffm", 0, status)) return 126;
    DeleteFileW(status);
    swprintf(input, MAX_PATH + 8, L"%ls.in", status);
    char* unixStatus = unixFileName ? unixFileName(status) : NULL;
    if (!unixStatus) return 126;
    WCHAR statusArgument[MAX_PATH * 4];
    MultiByteToWideChar(CP_UTF8, 0, unixStatus, -1, statusArgument, MAX_PATH * 4);

    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE out = CreateFileW(input, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (out == INVALID_HANDLE_VALUE) return 126;
    static char buffer[1 << 20];
    DWORD got = 0, put = 0;
    while (ReadFile(in, buffer, sizeof buffer, &got, NULL) && got > 0) {
        DWORD at = 0;
        while (at < got && WriteFile(out, buffer + at, got - at, &put, NULL) && put > 0)
            at += put;
        if (at < got) return 126;
    }
    CloseHandle(out);

    Append(line, L"/bin/sh");
    Append(line, L"-c");
    Append(line, L"/usr/bin/ffmpeg \"$@\" <\"$0.in\"; echo $? >\"$0.part\"; mv \"$0.part\" \"$0\"");
    Append(line, statusArgument);
    for (int i = 1; i < count; ++i)
        Append(line, UnixArgument(arguments[i], unixFileName));

    STARTUPINFOW startup = {0};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {0};
    if (!CreateProcessW(shell, line, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
        fprintf(stderr, "ffmpeg.exe: cannot start /bin/sh (error %lu)\n", GetLastError());
        return 127;
    }
    FILE* file = NULL;
    while (!(file = _wfopen(status, L"r")))
        Sleep(20);
    long code = 125;
    if (fscanf(file, "%ld", &code) != 1) fputs("ffmpeg.exe: no status from the shell\n", stderr);
    fclose(file);
    DeleteFileW(status);
    DeleteFileW(input);
    return (int)code;
}
