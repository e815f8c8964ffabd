// DLLs through LoadLibraryA and GetProcAddress, checked first as PE files of this process's machine; the
// running program's folder from GetModuleFileNameW.
#include "platform/win32/Win32Platform.h"

#include "platform/Backend.h"
#include "platform/DynamicLibrary.h"
#include "platform/LibraryFile.h"
#include "platform/LibraryGLScale.h"
#include "platform/Stream.h"

#include <cstdint>
#include <cstring>
#include <vector>

// Loads DLLs, looks up their symbols and says in words why a file would not load. CheckLibraryFile
// follows the headers on disk in order, from the DOS header through the PE headers to the section
// table, and returns the first mismatch as a phrase, or an empty string when it finds none.
// OpenLibrary and FindLibrarySymbol return null and fill the error text instead. OpenLibrary does
// not run the check itself, so a caller wanting the more precise phrase has to ask for it.
const char* const Backend::kLibrarySuffix = ".dll";

namespace {

#if defined(_WIN64)
constexpr uint16_t kOwnMachine = IMAGE_FILE_MACHINE_AMD64;
constexpr uint16_t kOwnMagic = IMAGE_NT_OPTIONAL_HDR64_MAGIC;
#else
constexpr uint16_t kOwnMachine = IMAGE_FILE_MACHINE_I386;
constexpr uint16_t kOwnMagic = IMAGE_NT_OPTIONAL_HDR32_MAGIC;
#endif

// Reads `size` bytes at `offset`; false past the end.
bool ReadAt(std::FILE* file, void* buffer, size_t size, uint64_t offset) {
    // Seeking beyond the end succeeds by itself; it is the short read that reports an offset
    // outside the file.
    return _fseeki64(file, static_cast<int64_t>(offset), SEEK_SET) == 0 &&
           std::fread(buffer, 1, size, file) == size;
}

// The DLL's own path with the system's separators: LoadLibraryW is not sure to take forward slashes.
std::string NativePath(std::string path) {
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

} // namespace

std::string ProgramDirectory() {
    wchar_t path[32768]; // the longest path the system has
    const DWORD n = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
    // A result equal to the buffer's length means the path was cut off, so it is treated like a
    // failure and the current directory stands in.
    if (n == 0 || n >= sizeof path / sizeof path[0]) return ".\\";
    const std::string full = Utf8Path(std::wstring(path, n));
    // The separator stays, so a file name can be appended directly: "C:\Apps\a.exe" gives
    // "C:\Apps\".
    return full.substr(0, full.find_last_of("\\/") + 1);
}

void* Backend::OpenLibrary(const std::string& path, std::string& error) {
    // No box from the system for a DLL that cannot be loaded: the caller reports it.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryW(WidePath(NativePath(path)).c_str());
    // Taken before the error mode is put back, since that call could replace the load's error
    // code.
    const DWORD why = GetLastError();
    SetErrorMode(previous);
    if (!module) error = path + ": " + Win32ErrorText(why);
    return module;
}

void* Backend::FindLibrarySymbol(void* library, const std::string& symbol, std::string& error) {
    FARPROC address = GetProcAddress(static_cast<HMODULE>(library), symbol.c_str());
    if (!address) error = symbol + ": " + Win32ErrorText(GetLastError());
    return reinterpret_cast<void*>(address);
}

std::string CheckLibraryFile(const std::string& path) {
    std::string why;
    std::FILE* file = OpenRegularFile(path, why);
    if (!file) return "cannot be opened: " + (why.empty() ? std::string("no such file") : why);
    // Closes the file on each of the returns below.
    struct TClose {
        std::FILE* File;
        ~TClose() { std::fclose(File); }
    } closer{file};
    if (_fseeki64(file, 0, SEEK_END) != 0) return "cannot be examined";
    const uint64_t fileSize = static_cast<uint64_t>(_ftelli64(file));
    if (fileSize == 0) return "is empty";
    IMAGE_DOS_HEADER dos{};
    if (fileSize < sizeof dos || !ReadAt(file, &dos, sizeof dos, 0) || dos.e_magic != IMAGE_DOS_SIGNATURE)
        return "is not a DLL (no executable header)";
    // The field is signed. Through uint32_t a negative value becomes a large offset, -1 becoming
    // 4294967295, and the read there fails instead of seeking backwards.
    const uint64_t peOffset = static_cast<uint32_t>(dos.e_lfanew);
    uint32_t signature = 0;
    IMAGE_FILE_HEADER header{};
    if (!ReadAt(file, &signature, sizeof signature, peOffset) || signature != IMAGE_NT_SIGNATURE ||
        !ReadAt(file, &header, sizeof header, peOffset + sizeof signature)) {
        return "is not a DLL (no PE header)";
    }
    if (header.Machine != kOwnMachine) {
        // This build's own machine has been ruled out above, so each of these two messages can
        // appear only in the build it describes.
        if (header.Machine == IMAGE_FILE_MACHINE_I386) return "is a 32-bit library; this program is 64-bit";
        if (header.Machine == IMAGE_FILE_MACHINE_AMD64) return "is a 64-bit library; this program is 32-bit";
        return "is built for another machine (PE machine " + std::to_string(header.Machine) + ")";
    }
    if (!(header.Characteristics & IMAGE_FILE_DLL)) return "is not a DLL";
    const uint64_t optionalOffset = peOffset + sizeof signature + sizeof header;
    uint16_t magic = 0;
    if (!ReadAt(file, &magic, sizeof magic, optionalOffset) || magic != kOwnMagic)
        return "has an optional header of the wrong kind";
    // The optional header's size comes from the file, not from a struct. With the PE header at
    // 128, the optional header starts at 128 + 4 + 20 = 152; if it is 240 bytes long, the sections
    // start at 392, and five of 40 bytes end at 592.
    const uint64_t sectionsOffset = optionalOffset + header.SizeOfOptionalHeader;
    std::vector<IMAGE_SECTION_HEADER> sections(header.NumberOfSections);
    const uint64_t tableEnd = sectionsOffset + sections.size() * sizeof(IMAGE_SECTION_HEADER);
    if (tableEnd > fileSize ||
        (!sections.empty() &&
         !ReadAt(file, sections.data(), sections.size() * sizeof sections[0], sectionsOffset))) {
        return "is truncated: its section table ends at byte " + std::to_string(tableEnd) +
               ", past the end of the file (" + std::to_string(fileSize) + " bytes)";
    }
    for (size_t i = 0; i < sections.size(); ++i) {
        // Summed in 64 bits, because two 32-bit fields can wrap: 4294966784 + 1024 would come out
        // as 512 and pass.
        const uint64_t end = uint64_t{sections[i].PointerToRawData} + sections[i].SizeOfRawData;
        // A section without raw data, such as one for zeroed variables, takes no bytes of the
        // file, so its pointer is not checked.
        if (sections[i].SizeOfRawData != 0 && end > fileSize) {
            return "is truncated: section " + std::to_string(i + 1) + " ends at byte " + std::to_string(end) +
                   ", past the end of the file (" + std::to_string(fileSize) + " bytes)";
        }
    }
    return {};
}

// A DLL binds its GL calls to opengl32.dll itself: nothing in the program can take them over by name.
bool SetLibraryGLPixelScale(float) {
    return false;
}
