// Shared library files checked against this process's own ELF flavour before they are loaded (Linux).
#include "platform/LibraryFile.h"

#include "platform/Stream.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

#if defined(__LP64__)
using TElfHeader = Elf64_Ehdr;
using TProgramHeader = Elf64_Phdr;
constexpr unsigned char kOwnClass = ELFCLASS64;
#else
using TElfHeader = Elf32_Ehdr;
using TProgramHeader = Elf32_Phdr;
constexpr unsigned char kOwnClass = ELFCLASS32;
#endif

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kOwnByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kOwnByteOrder = ELFDATA2MSB;
#endif

// 0 where the machine is not known here: the loader then has the last word.
#if defined(__x86_64__)
constexpr unsigned kOwnMachine = EM_X86_64;
#elif defined(__i386__)
constexpr unsigned kOwnMachine = EM_386;
#elif defined(__aarch64__)
constexpr unsigned kOwnMachine = EM_AARCH64;
#elif defined(__arm__)
constexpr unsigned kOwnMachine = EM_ARM;
#elif defined(__riscv)
constexpr unsigned kOwnMachine = EM_RISCV;
#else
constexpr unsigned kOwnMachine = 0;
#endif

// The open file, closed when it goes.
class TOpenFile {
public:
    explicit TOpenFile(std::FILE* file) : File(file) {}
    ~TOpenFile() {
        if (File) std::fclose(File);
    }
    TOpenFile(const TOpenFile&) = delete;
    TOpenFile& operator=(const TOpenFile&) = delete;
    // -1 stands for a file that was not opened, which CheckLibraryFile tests before any other use.
    int Get() const { return File ? fileno(File) : -1; }

private:
    std::FILE* File;
};

// True only when all of size was read. pread may return less than asked, so the loop goes on from
// where it stopped; an interrupted call is repeated, and the end of the file counts as failure.
bool ReadAt(int fd, void* buffer, size_t size, uint64_t offset) {
    auto* out = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t n = pread(fd, out, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

// offset + size, saturated: an end that overflows lies past any file.
uint64_t EndOf(uint64_t offset, uint64_t size) {
    // Offset UINT64_MAX - 1 with size 4 would wrap round to 2 and pass for an end inside the file;
    // saturated, it fails the comparison with the file's size.
    uint64_t end = 0;
    return __builtin_add_overflow(offset, size, &end) ? UINT64_MAX : end;
}

std::string PastTheEnd(const std::string& what, uint64_t end, uint64_t fileSize) {
    return "is truncated: " + what + " ends at byte " + std::to_string(end) + ", past the end of the file (" +
           std::to_string(fileSize) + " bytes)";
}

} // namespace

// Returns an empty string when the file passes, otherwise a phrase that reads on after the file's
// name. The checks run from the first bytes outwards, each relying on those before it.
std::string CheckLibraryFile(const std::string& path) {
    std::string why;
    TOpenFile file(OpenRegularFile(path, why));
    if (file.Get() < 0) return "cannot be opened: " + (why.empty() ? std::string("no such file") : why);
    struct stat info;
    if (fstat(file.Get(), &info) != 0) return std::string("cannot be examined: ") + std::strerror(errno);
    const uint64_t fileSize = static_cast<uint64_t>(info.st_size);
    if (fileSize == 0) return "is empty";

    TElfHeader header;
    std::memset(&header, 0, sizeof header);
    // A file shorter than the header is read as far as it goes, so that it can still be told apart
    // from a file of another kind. With a 64-byte header, a 20-byte file that starts as a matching
    // ELF file gets through the identification checks and is then reported as truncated.
    const size_t headerBytes = fileSize < sizeof header ? static_cast<size_t>(fileSize) : sizeof header;
    if (!ReadAt(file.Get(), &header, headerBytes, 0)) return "cannot be read";
    if (headerBytes < SELFMAG || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return "is not an ELF file";
    // Class and byte order come before the other fields: they decide the layout of the rest of the
    // header and how its numbers read.
    if (headerBytes > EI_CLASS && header.e_ident[EI_CLASS] != kOwnClass) {
        return kOwnClass == ELFCLASS64 ? "is a 32-bit library; this program is 64-bit"
                                       : "is a 64-bit library; this program is 32-bit";
    }
    if (headerBytes > EI_DATA && header.e_ident[EI_DATA] != kOwnByteOrder) return "has the wrong byte order";
    if (headerBytes < sizeof header) {
        return "is truncated: " + std::to_string(fileSize) + " bytes, shorter than its ELF header (" +
               std::to_string(sizeof header) + " bytes)";
    }
    if (header.e_type != ET_DYN) return "is not a shared library";
    if (kOwnMachine != 0 && header.e_machine != kOwnMachine) {
        return "is built for another machine (ELF machine " + std::to_string(header.e_machine) +
               ", this program's is " + std::to_string(kOwnMachine) + ")";
    }
    if (header.e_phnum == 0) return "has no program headers";
    // The table is read below as an array of TProgramHeader, so its entries must have exactly that
    // size.
    if (header.e_phentsize != sizeof(TProgramHeader)) return "has program headers of the wrong size";

    // At most 65535 entries of a few dozen bytes: the product cannot overflow.
    const uint64_t tableEnd = EndOf(header.e_phoff, uint64_t{header.e_phnum} * sizeof(TProgramHeader));
    // Checked before the table is read, so that a short file is reported with its sizes rather
    // than as unreadable.
    if (tableEnd > fileSize) return PastTheEnd("its program header table", tableEnd, fileSize);
    std::vector<TProgramHeader> segments(header.e_phnum);
    if (!ReadAt(file.Get(), segments.data(), segments.size() * sizeof(TProgramHeader), header.e_phoff)) {
        return "cannot be read";
    }
    int loadable = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        const TProgramHeader& segment = segments[i];
        // Only loadable segments are mapped into memory by the loader, so only their extents
        // matter here.
        if (segment.p_type != PT_LOAD) continue;
        ++loadable;
        // The size in the file, not the one in memory: the latter may be larger, the rest being
        // filled with zeros. A segment missing from the file may load all the same and raise
        // SIGBUS once its pages are touched.
        const uint64_t end = EndOf(segment.p_offset, segment.p_filesz);
        if (end > fileSize) {
            // The two numbers differ in kind: loadable segments count from 1, program headers from
            // 0. If entry 0 is of another type and entry 1 is the first loadable one, the message
            // says loadable segment 1 (program header 1).
            return PastTheEnd("loadable segment " + std::to_string(loadable) + " (program header " +
                                  std::to_string(i) + ")",
                              end, fileSize);
        }
    }
    if (loadable == 0) return "has no loadable segment";
    return {};
}
