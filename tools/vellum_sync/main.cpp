// vellum_sync: inspects a sync script for demo makers. "dump FILE" prints the loaded model as JSON;
// "lint FILE" lists what would end or silently change the demo.
#include "tools/vellum_sync/SyncDump.h"
#include "tools/vellum_sync/SyncLint.h"

#include "platform/DemoError.h"
#include "platform/Stream.h"
#include "sync/SyncLoader.h"

#include <cstring>
#include <iostream>
#include <string>

namespace {

// Exit statuses: 0 done (lint found no errors), 1 lint errors or a file that cannot be read, 2 bad arguments.
constexpr int ExitBadArguments = 2;

const char* const UsageText =
    "usage: vellum_sync dump FILE   print the script as the demo reads it, as JSON\n"
    "       vellum_sync lint FILE   list what would end or silently change the demo\n"
    "       vellum_sync --help      print this text\n"
    "Exit status: 0 done (lint: no errors), 1 lint errors or a file that cannot be read, 2 bad arguments.\n";

int Lint(const std::string& fileName) {
    TFileStream stream(fileName, TFileMode::OpenRead);
    bool error = false;
    for (const TSyncFinding& finding : LintSyncScript(stream)) {
        std::cout << fileName << ':' << finding.Line << ": " << (finding.Error ? "error" : "warning") << ": "
                  << finding.Text << '\n';
        error = error || finding.Error;
    }
    return error ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::cout << UsageText;
            return 0;
        }
    }
    const bool known = argc == 3 && (std::strcmp(argv[1], "dump") == 0 || std::strcmp(argv[1], "lint") == 0);
    if (!known || argv[2][0] == '-' || argv[2][0] == '\0') {
        std::cerr << UsageText;
        return ExitBadArguments;
    }
    try {
        if (std::strcmp(argv[1], "lint") == 0) return Lint(argv[2]);
        TMp3SyncTokenizer loader{std::string(argv[2])};
        DumpSyncDemo(loader.GetDemo(), std::cout);
        return 0;
    } catch (const EDemoError& error) {
        std::cerr << "vellum_sync: " << error.what() << '\n';
        return 1;
    }
}
