// Files through the system's handles: exclusive creation, flushing to disk and replacement for atomic
// output files; input opened only when it is a file on a disk (devices, pipes and directories refused);
// the file watch's look at a file. Windows has no FIFOs: a named pipe or a device is "not a regular file".
#include "platform/win32/Win32Platform.h"

#include "platform/Backend.h"
#include "platform/FileWatch.h"
#include "platform/Log.h"
#include "platform/Stream.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace {

int ErrnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    default:
        return EIO;
    }
}

int64_t Join(DWORD high, DWORD low) {
    return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
}

} // namespace

int Backend::CreateNewFile(const std::string& name) {
    return _wopen(WidePath(name).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}

std::FILE* Backend::OpenFileStream(int descriptor) {
    return _fdopen(descriptor, "wb");
}

void Backend::CloseFileDescriptor(int descriptor) {
    _close(descriptor);
}

int Backend::SyncFileToDisk(std::FILE* file) {
    if (std::fflush(file) != 0) return errno;
    return _commit(_fileno(file)) == 0 ? 0 : errno;
}

int Backend::ReplaceFile(const std::string& from, const std::string& to) {
    if (MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return ErrnoOf(GetLastError());
}

std::FILE* OpenRegularFile(const std::string& path, std::string& why) {
    why.clear();
    // Backup semantics let a directory be opened, so that it can be told apart from a missing file.
    HANDLE handle =
        CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) why = Win32ErrorText(error);
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        why = "not a regular file";
    } else if (!GetFileInformationByHandle(handle, &info)) {
        why = Win32ErrorText(GetLastError());
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        why = "a directory, not a file";
    }
    if (!why.empty()) {
        CloseHandle(handle);
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        why = "cannot be opened";
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "rb");
    if (!file) {
        why = "cannot be opened";
        _close(fd);
    }
    return file;
}

void OpenMissingStandardStreams() {
    // A program started without a stream has no handle behind its number; the null device stands in.
    if (_get_osfhandle(0) < 0) std::freopen("NUL", "rb", stdin);
    if (_get_osfhandle(1) < 0) std::freopen("NUL", "wb", stdout);
    if (_get_osfhandle(2) < 0) std::freopen("NUL", "wb", stderr);
    // The C library buffers a stderr that goes to a file or a pipe: a log line must be there once written.
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

bool StandardErrorIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

TFileWatch::TStatus TFileWatch::Read() const {
    TStatus status;
    // Opened without denying anything to an editor that saves meanwhile.
    HANDLE handle = CreateFileW(WidePath(FileName).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return status;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(handle, &info)) {
        status.Exists = true;
        // The volume and the file's index name the file: a rename onto the name brings another index.
        status.Device = info.dwVolumeSerialNumber;
        status.Inode = Join(info.nFileIndexHigh, info.nFileIndexLow);
        status.Size = Join(info.nFileSizeHigh, info.nFileSizeLow);
        // 100 ns ticks.
        status.ModifiedNs =
            Join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime) * 100;
    }
    CloseHandle(handle);
    return status;
}
