// vellum_sync: inspects a sync script for demo makers. "dump FILE" prints the loaded model as JSON;
// "lint FILE" lists what would end or silently change the demo.
#include "SyncDump.h"
#include "SyncLint.h"

#include "platform/DemoError.h"
#include "platform/Stream.h"
#include "sync/SyncLoader.h"

#include <cstring>
#include <iostream>

namespace {

int Usage() {
    std::cerr << "usage: vellum_sync dump FILE | vellum_sync lint FILE\n";
    return 2;
}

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
    if (argc != 3) return Usage();
    try {
        if (std::strcmp(argv[1], "dump") == 0) {
            TMp3SyncTokenizer loader{std::string(argv[2])};
            DumpSyncDemo(loader.GetDemo(), std::cout);
            return 0;
        }
        if (std::strcmp(argv[1], "lint") == 0) return Lint(argv[2]);
    } catch (const EDemoError& error) {
        std::cerr << "vellum_sync: " << error.what() << '\n';
        return 1;
    }
    return Usage();
}
