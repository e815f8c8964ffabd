// Libraries load by name beside the program or in the working directory, ignoring letter case; damaged
// library files are refused before the loader maps them.
#include "platform/DynamicLibrary.h"

#include "tests/support/FifoFile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A scratch folder that is the working directory for the scope, so libraries are found there by name.
class TWorkingFolder : public TScratchFolder {
public:
    TWorkingFolder() : TScratchFolder("vellum-dl"), Previous(std::filesystem::current_path()) {
        std::filesystem::current_path(Path);
    }
    ~TWorkingFolder() { std::filesystem::current_path(Previous); }

private:
    std::filesystem::path Previous;
};

// Little-endian fields of a 64-bit ELF file, at the offsets the format fixes.
uint64_t Get(const std::vector<uint8_t>& b, size_t at, int size) {
    uint64_t value = 0;
    for (int k = size - 1; k >= 0; --k)
        value = value << 8 | b.at(at + static_cast<size_t>(k));
    return value;
}

void Put(std::vector<uint8_t>& b, size_t at, int size, uint64_t value) {
    for (int k = 0; k < size; ++k)
        b.at(at + static_cast<size_t>(k)) = static_cast<uint8_t>(value >> (8 * k));
}

constexpr size_t kType = 16, kMachine = 18, kPhOff = 32, kPhNum = 56, kPhSize = 56;
constexpr size_t kSegType = 0, kSegOffset = 8, kSegFileSize = 32;
constexpr uint64_t kLoadable = 1;

// Offsets of the program headers of the loadable segments.
std::vector<size_t> LoadableSegments(const std::vector<uint8_t>& b) {
    std::vector<size_t> found;
    const size_t table = static_cast<size_t>(Get(b, kPhOff, 8));
    for (size_t i = 0; i < Get(b, kPhNum, 2); ++i) {
        const size_t at = table + i * kPhSize;
        if (Get(b, at + kSegType, 4) == kLoadable) found.push_back(at);
    }
    return found;
}

} // namespace

TEST(DynamicLibrary, FindsLibrariesByNameIgnoringCaseAndRefusesPaths) {
    TWorkingFolder dir;
    // A copy of a system library under a mixed-case name stands in for a plug-in.
    const std::string copy =
        "cp \"$(find /usr/lib /lib -name 'libm.so.6' | head -n 1)\" '" + dir.Path + "/MixedCase.so'";
    ASSERT_EQ(std::system(copy.c_str()), 0);

    void* library = LoadDynamicLibrary("mixedCASE");
    ASSERT_NE(library, nullptr) << DynamicLibraryLastError();
    EXPECT_NE(GetLibrarySymbol(library, "cos"), nullptr);
    EXPECT_EQ(GetLibrarySymbol(library, "no_such_symbol"), nullptr);
    EXPECT_NE(DynamicLibraryLastError().find("no_such_symbol"), std::string::npos);

    EXPECT_EQ(LoadDynamicLibrary("absent"), nullptr);
    EXPECT_NE(DynamicLibraryLastError().find("absent.so"), std::string::npos);
    EXPECT_EQ(LoadDynamicLibrary("../" + dir.Path.substr(dir.Path.rfind('/') + 1) + "/MixedCase"), nullptr);
}

// Damaged copies of the real plug-in. Handing the truncated one to the loader ends the process with SIGBUS.
TEST(DynamicLibrary, DamagedFilesAreRefusedWithTheFileAndTheFault) {
    const std::string original = RunDir() + "/fxplug.so";
    std::ifstream in(original, std::ios::binary);
    const std::vector<uint8_t> plugin((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(plugin.size(), 8192u) << original;
    ASSERT_EQ(Get(plugin, 4, 1), 2u) << "a 64-bit library is expected here";
    const std::vector<size_t> segments = LoadableSegments(plugin);
    ASSERT_FALSE(segments.empty());
    const size_t last = segments.back();
    ASSERT_GT(Get(plugin, last + kSegOffset, 8) + Get(plugin, last + kSegFileSize, 8), 8192u);

    using TDamage = std::function<void(std::vector<uint8_t>&)>;
    struct Case {
        const char* name;
        TDamage damage;
        const char* fault; // nullptr: the copy loads
    } cases[] = {
        {"intact", [](std::vector<uint8_t>&) {}, nullptr},
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }, "is empty"},
        {"cut8k", [](std::vector<uint8_t>& b) { b.resize(8192); }, "is truncated: loadable segment"},
        {"cutheader", [](std::vector<uint8_t>& b) { b.resize(40); }, "shorter than its ELF header"},
        {"magic", [](std::vector<uint8_t>& b) { b[1] = 'X'; }, "is not an ELF file"},
        {"class32", [](std::vector<uint8_t>& b) { b[4] = 1; }, "is a 32-bit library"},
        {"bigendian", [](std::vector<uint8_t>& b) { b[5] = 2; }, "wrong byte order"},
        {"program", [](std::vector<uint8_t>& b) { Put(b, kType, 2, 2); }, "is not a shared library"},
        {"machine", [](std::vector<uint8_t>& b) { Put(b, kMachine, 2, 0x1234); }, "another machine"},
        {"headers", [](std::vector<uint8_t>& b) { Put(b, kPhOff, 8, b.size() - 8); },
         "is truncated: its program header table"},
        {"segment", [last](std::vector<uint8_t>& b) { Put(b, last + kSegFileSize, 8, b.size()); },
         "is truncated: loadable segment"},
        {"wrapping", [last](std::vector<uint8_t>& b) { Put(b, last + kSegFileSize, 8, ~uint64_t{0} - 16); },
         "is truncated: loadable segment"},
    };
    TWorkingFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = plugin;
        c.damage(bytes);
        const std::string file = dir.Path + "/" + c.name + ".so";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        void* library = LoadDynamicLibrary(c.name);
        if (!c.fault) {
            ASSERT_NE(library, nullptr) << DynamicLibraryLastError();
            EXPECT_NE(GetLibrarySymbol(library, "dllpaintframe"), nullptr);
            continue;
        }
        EXPECT_EQ(library, nullptr);
        const std::string error = DynamicLibraryLastError();
        EXPECT_NE(error.find(std::string(c.name) + ".so "), std::string::npos) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
}

// What is not a regular file is refused at once, saying what it is: a FIFO would wait for a writer.
TEST(DynamicLibrary, OnlyRegularFilesAreOpenedAndNothingWaits) {
    TWorkingFolder dir;
    std::filesystem::create_directory(dir.Path + "/folder.so");
    TFifoFile fifo(dir.Path + "/fifo.so");
    ASSERT_TRUE(fifo.IsMade());
    ASSERT_EQ(symlink("loop.so", (dir.Path + "/loop.so").c_str()), 0);
    ASSERT_EQ(symlink("nowhere.so", (dir.Path + "/dangling.so").c_str()), 0);
    const struct {
        const char* name;
        const char* error;
    } cases[] = {
        {"folder", "folder.so cannot be opened: a directory, not a file"},
        {"fifo", "fifo.so cannot be opened: not a regular file"},
        {"loop", "loop.so cannot be opened: too many levels of symbolic links"},
        {"dangling", "dangling.so cannot be opened: no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(fifo.ReturnsWithoutWaiting([&] { EXPECT_EQ(LoadDynamicLibrary(c.name), nullptr); }))
            << "waited on the FIFO";
        EXPECT_EQ(DynamicLibraryLastError(), std::string("./") + c.error); // found in the working directory
    }
}
