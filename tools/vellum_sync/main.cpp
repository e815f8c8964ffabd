// vellum_sync: inspects a sync script for demo makers. "dump FILE" prints the loaded model as JSON;
// "lint FILE" lists what would end or silently change the demo; "timeline FILE -o PICTURE.png" draws it.
#include "sync/SyncLint.h"
#include "tools/png/PngWriter.h"
#include "tools/vellum_sync/SyncDump.h"
#include "tools/vellum_sync/Timeline.h"

#include "platform/AtomicFile.h"
#include "platform/Audio.h"
#include "platform/DemoError.h"
#include "platform/Log.h"
#include "platform/Stream.h"
#include "sync/SyncLoader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

namespace {

// Exit statuses: 0 done (lint found no errors), 1 lint errors or a file that cannot be read or written,
// 2 bad arguments.
constexpr int ExitBadArguments = 2;

const char* const UsageText =
    "usage: vellum_sync dump FILE   print the script as the demo reads it, as JSON\n"
    "       vellum_sync lint FILE   list what would end or silently change the demo\n"
    "       vellum_sync timeline FILE -o PICTURE.png [--music MUSIC.mp3]\n"
    "                               draw the script on a time axis, the lint's findings in red, the\n"
    "                               music's loudness under it\n"
    "       vellum_sync --help      print this text\n"
    "Exit status: 0 done (lint: no errors), 1 lint errors or a file that cannot be read or written,\n"
    "2 bad arguments.\n";

// What a command printed must have reached its reader: a full disk or a closed output is an error, not an
// empty result.
int FinishOutput(int status) {
    errno = 0;
    if (std::cout.flush() && std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    Log("vellum_sync", "cannot write the output: %s", errno ? std::strerror(errno) : "write error");
    return 1;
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

struct TTimelineArguments {
    std::string Script, Out, Music;
};

// The problem with the arguments after "timeline", or "" when there is none.
std::string ParseTimeline(int argc, char** argv, TTimelineArguments& arguments) {
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "-o" || argument == "--music") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return argument + " needs a file name";
            (argument == "-o" ? arguments.Out : arguments.Music) = argv[++i];
        } else if (argument.empty()) {
            return "empty file name";
        } else if (argument[0] == '-') {
            return "unknown option " + argument;
        } else if (!arguments.Script.empty()) {
            return "one script only, not also " + argument;
        } else {
            arguments.Script = argument;
        }
    }
    if (arguments.Script.empty()) return "the script FILE is missing";
    if (arguments.Out.empty()) return "-o PICTURE.png is missing";
    // The picture must not take the place of what it is drawn from.
    for (const std::string& input : {arguments.Script, arguments.Music}) {
        std::error_code error;
        if (!input.empty() && std::filesystem::equivalent(input, arguments.Out, error)) {
            return "-o " + arguments.Out + " is the input " + input + "; not writing over it";
        }
    }
    return "";
}

int Timeline(const TTimelineArguments& arguments) {
    // A device or FIFO under the picture's name would be replaced by the rename: refused before any work.
    const std::string why = TAtomicFile::WhyNotReplaceable(arguments.Out);
    if (!why.empty()) {
        Log("vellum_sync", "cannot write %s: %s", arguments.Out.c_str(), why.c_str());
        return 1;
    }
    TFileStream stream(arguments.Script, TFileMode::OpenRead);
    TSyncDemo demo;
    std::vector<TSyncFinding> findings = LintSyncScript(stream, demo);
    std::vector<float> loudness;
    if (!arguments.Music.empty()) {
        TDecodedMusic music(arguments.Music);
        if (!music.IsValid()) {
            Log("vellum_sync", "%s: %s", arguments.Music.c_str(), music.GetError().c_str());
            return 1;
        }
        music.WaitUntilDecoded();
        loudness = MusicLoudness(music.GetSamples(), music.GetDecodedFrames());
    }
    const TTimeline timeline(demo, std::move(findings), std::move(loudness),
                             std::filesystem::path(arguments.Script).filename().string());
    const TRgbImage image = timeline.Draw();
    if (timeline.GetClampedTimes() > 0) {
        Log("vellum_sync",
            "%zu times lie more than an hour from 0; the axis stops at %.0f s and %.0f s and shows "
            "them at its ends",
            timeline.GetClampedTimes(), -TTimeline::kTimeLimit / 100.0, TTimeline::kTimeLimit / 100.0);
    }

    // Folders on the way to the picture are made, as mkdir -p does.
    const std::filesystem::path folder = std::filesystem::path(arguments.Out).parent_path();
    std::error_code error;
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (error) {
        Log("vellum_sync", "cannot create %s: %s", folder.string().c_str(), error.message().c_str());
        return 1;
    }
    std::string problem;
    if (!WritePng(arguments.Out, image.GetWidth(), image.GetHeight(), image.GetPixels(), problem)) {
        Log("vellum_sync", "cannot write %s: %s", arguments.Out.c_str(), problem.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    FailWritesPastFileSizeLimit();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::cout << UsageText;
            return FinishOutput(0);
        }
    }
    TTimelineArguments timeline;
    if (argc >= 2 && std::strcmp(argv[1], "timeline") == 0) {
        const std::string problem = ParseTimeline(argc, argv, timeline);
        if (!problem.empty()) {
            Log("vellum_sync", "%s", problem.c_str());
            std::cerr << UsageText;
            return ExitBadArguments;
        }
    } else {
        const bool known =
            argc == 3 && (std::strcmp(argv[1], "dump") == 0 || std::strcmp(argv[1], "lint") == 0);
        if (!known || argv[2][0] == '-' || argv[2][0] == '\0') {
            std::cerr << UsageText;
            return ExitBadArguments;
        }
    }
    try {
        if (!timeline.Script.empty()) return Timeline(timeline);
        if (std::strcmp(argv[1], "lint") == 0) return FinishOutput(Lint(argv[2]));
        TMp3SyncTokenizer loader{std::string(argv[2])};
        DumpSyncDemo(loader.GetDemo(), std::cout);
        return FinishOutput(0);
    } catch (const EDemoError& error) {
        Log("vellum_sync", "%s", error.what());
        return 1;
    }
}
