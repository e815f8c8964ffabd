// The capture program at its edges: where a capture starts and ends in the show, bad arguments, a failing
// encoder or frame pass, a full disk, signals and two captures at once. Each case runs the real program.
#include "tests/support/RunCommand.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

struct TRun {
    int ExitCode = -1;
    std::string Errors; // stderr
};

std::string ReadOutput(const std::string& command) {
    return RunCommand(command).Output;
}

// Frames of each stream in a video: "video,N\naudio,M\n".
std::string StreamFrames(const std::string& video) {
    return ReadOutput(std::string(FFPROBE) +
                      " -v error -count_frames -show_entries stream=codec_type,nb_read_frames" +
                      " -of csv=p=0 " + video);
}

// A background that fades in over 25 seconds, alone: each time has a picture of its own, and playing
// through to a time is quick.
const char* const kFadeScript = "*CHANNELS { *CHANNEL { *DOT { *FRAME 10 *QUANTITY 1 *VALUE 1 2500 } } }\n"
                                "*PARTS { *PART { *NAME Back1 *START 0 *STOP 20000 *CHANNELS { *QUANTITY 1 "
                                "*CHANNEL 1 1 } } }\n";

// A fresh folder for the outputs, and the demo directory the capture runs in (the run directory, or a copy
// of it with a script of the test's own).
class CaptureProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(RunDir().empty());
        ASSERT_FALSE(Scratch.Path.empty());
        Out = Scratch.Path;
        Demo = RunDir();
    }

    // A copy of the run directory with `script` as its sync script.
    void UseScript(const std::string& script) {
        Demo = Out + "/demo";
        ASSERT_EQ(std::system(("cp -a '" + RunDir() + "' " + Demo).c_str()), 0);
        Put(Demo + "/sync.nsk", script);
    }

    // Runs `vellum_capture arguments` in the demo directory, after the shell commands in `before`.
    TRun Capture(const std::string& arguments, const std::string& before = "") const {
        const std::string errors = Out + "/stderr-" + std::to_string(Runs++) + ".txt";
        const std::string command = "cd '" + Demo + "' && " + before + " ./vellum_capture " + arguments +
                                    " 2>" + errors + " >/dev/null";
        const int status = std::system(command.c_str());
        TRun run;
        run.ExitCode = CommandExitCode(status);
        run.Errors = Slurp(errors);
        std::remove(errors.c_str());
        return run;
    }

    // Files whose names start with a dot, anywhere under `folder`: temporary files left behind.
    static std::vector<std::string> HiddenFiles(const std::string& folder) {
        std::vector<std::string> hidden;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.path().filename().string()[0] == '.') hidden.push_back(entry.path().string());
        }
        return hidden;
    }

    TScratchFolder Scratch{"vellum-capture-program"};
    std::string Out, Demo;
    mutable std::atomic<int> Runs{0};
};

} // namespace

TEST_F(CaptureProgram, AVideoFromATimeStartsWithThePictureAtThatTime) {
    // At 50 s the show has played dots since 0 that a first frame taking them all at once would flash.
    ASSERT_EQ(Capture("--from 5000 --to 5004 --fps 60 --out " + Out + "/video").ExitCode, 0);
    ASSERT_EQ(Capture("--time 5000 --out " + Out + "/picture").ExitCode, 0);
    const std::string first = Slurp(Out + "/video/000000.png");
    EXPECT_GT(first.size(), 1000u);
    EXPECT_TRUE(first == Slurp(Out + "/picture/000000.png"))
        << "the video's first frame is the picture at 5000";
}

TEST_F(CaptureProgram, PastTheEndMarkThePictureIsTheLastFrameTheDemoDrawsAndItSaysSo) {
    ASSERT_EQ(Capture("--time 12360 --out " + Out + "/last").ExitCode, 0);
    const TRun late = Capture("--time 13000 --time 1e9 --out " + Out + "/late");
    ASSERT_EQ(late.ExitCode, 0) << late.Errors;
    EXPECT_NE(late.Errors.find("2 times are past the end of the show (12361.35): their pictures are the last "
                               "frame the demo draws, at 12360.00"),
              std::string::npos)
        << late.Errors;
    const std::string last = Slurp(Out + "/last/000000.png");
    EXPECT_GT(last.size(), 1000u);
    EXPECT_TRUE(Slurp(Out + "/late/000000.png") == last);
    EXPECT_TRUE(Slurp(Out + "/late/000001.png") == last);
}

// At 0 no part has cleared the surface yet; what the GL was given for it (heap blocks filled with different
// bytes here) must not show.
TEST_F(CaptureProgram, TheFirstFrameStartsFromBlackWhateverMemoryTheSurfaceGot) {
    for (const char* fill : {"85", "170"}) {
        const TRun run = Capture("--time 0 --out " + Out + "/fill" + fill, std::string("MALLOC_PERTURB_=") + fill);
        ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    }
    EXPECT_TRUE(Slurp(Out + "/fill85/000000.png") == Slurp(Out + "/fill170/000000.png"));
}

TEST_F(CaptureProgram, BadNumbersEndWithTheUsageBeforeAnyWork) {
    const struct {
        std::string Arguments, Message;
    } cases[] = {
        {"--from 0 --to 100 --fps 1e20 --out " + Out + "/frames", "capture: --fps 1e20 is out of range"},
        {"--contact-sheet " + Out + "/frames/s.png --every 1e-12", "capture: --every 1e-12 gives"},
        {"--time -50 --out " + Out + "/frames", "capture: --time -50 is before the show starts"},
    };
    for (const auto& c : cases) {
        const TRun run = Capture(c.Arguments);
        EXPECT_EQ(run.ExitCode, 2) << c.Arguments;
        EXPECT_EQ(run.Errors.rfind(c.Message, 0), 0u) << run.Errors;
        EXPECT_NE(run.Errors.find("usage: vellum_capture"), std::string::npos);
        EXPECT_FALSE(fs::exists(Out + "/frames")) << "nothing made: " << c.Arguments;
    }
}

TEST_F(CaptureProgram, AnErrorInTheFramePassEndsAVideoWithTheErrorAndNoFile) {
    // The part listens to channel 5 of a script with one: the frame pass raises the list index error.
    UseScript("*CHANNELS { *CHANNEL { *DOT { *FRAME 10 *QUANTITY 1 *VALUE 1 60 } } }\n"
              "*PARTS { *PART { *NAME Back1 *START 0 *STOP 300 *CHANNELS { *QUANTITY 1 *CHANNEL 1 5 } } }\n");
    Put(Out + "/video.mp4", "good");
    const TRun run = Capture("--from 0 --to 100 --fps 30 --out " + Out + "/video.mp4");
    EXPECT_EQ(run.ExitCode, 1) << run.Errors;
    EXPECT_NE(run.Errors.find("capture: List index out of bounds (4)"), std::string::npos) << run.Errors;
    EXPECT_EQ(run.Errors.find("terminate"), std::string::npos) << run.Errors;
    EXPECT_TRUE(Slurp(Out + "/video.mp4") == "good");
    EXPECT_EQ(HiddenFiles(Out), std::vector<std::string>{});
}

TEST_F(CaptureProgram, AMissingOrKilledFfmpegIsNamedAndTheOldVideoKept) {
    // An ffmpeg that takes a few frames and is then killed.
    fs::create_directory(Out + "/bin");
    Put(Out + "/bin/ffmpeg", "#!/bin/sh\n/usr/bin/head -c 3000000 >/dev/null\nkill -KILL $$\n");
    fs::permissions(Out + "/bin/ffmpeg", fs::perms::owner_all);
    const struct {
        std::string Path, Message;
        bool Alone; // the only thing said: before the demo starts up and renders
    } cases[] = {
        {Out + "/empty", "capture: ffmpeg not found\n", false},
        {Out + "/bin", "capture: ffmpeg failed (killed by SIGKILL); " + Out + "/video.mp4 not written\n",
         true},
    };
    for (const auto& c : cases) {
        Put(Out + "/video.mp4", "good");
        const TRun run = Capture("--from 1000 --to 1300 --fps 30 --out " + Out + "/video.mp4",
                                 "PATH='" + c.Path + "' exec");
        EXPECT_EQ(run.ExitCode, 1) << c.Path;
        const std::string tail =
            run.Errors.substr(run.Errors.size() - std::min(run.Errors.size(), c.Message.size()));
        EXPECT_EQ(tail, c.Message) << run.Errors;
        if (c.Alone) {
            // A loaded machine may take long enough for the progress line to show; nothing else may.
            static const std::regex progress("capture: \\w+ \\d+/\\d+ \\(\\d+%\\)\n");
            EXPECT_EQ(std::regex_replace(run.Errors, progress, ""), c.Message);
        }
        EXPECT_TRUE(Slurp(Out + "/video.mp4") == "good");
        EXPECT_EQ(HiddenFiles(Out), std::vector<std::string>{});
    }
}

TEST_F(CaptureProgram, AFullDiskLeavesNoCutOffFileAndKeepsTheGoodOne) {
    // A file size limit of 20 KB stands in for the full disk, for the capture and ffmpeg alike.
    UseScript(kFadeScript);
    const std::string full = "ulimit -f 40; MESA_SHADER_CACHE_DISABLE=true exec";
    fs::create_directory(Out + "/frames");
    const struct {
        std::string Arguments, File, Message;
    } cases[] = {
        {"--time 1000 --out " + Out, "000000.png",
         "capture: cannot write " + Out + "/000000.png: File too large"},
        {"--contact-sheet " + Out + "/sheet.png --every 60", "sheet.png",
         "capture: cannot write " + Out + "/sheet.png: File too large"},
        {"--from 1000 --to 1010 --fps 30 --out " + Out + "/frames", "frames/000000.png",
         "capture: cannot write " + Out + "/frames/000000.png: File too large"},
        {"--from 1000 --to 1100 --fps 30 --out " + Out + "/video.mp4", "video.mp4",
         "capture: ffmpeg failed (exit status 1); " + Out + "/video.mp4 not written"},
    };
    for (const auto& c : cases) {
        Put(Out + "/" + c.File, "good");
        const TRun run = Capture(c.Arguments, full);
        EXPECT_EQ(run.ExitCode, 1) << c.Arguments;
        EXPECT_NE(run.Errors.find(c.Message), std::string::npos) << run.Errors;
        EXPECT_TRUE(Slurp(Out + "/" + c.File) == "good") << c.Arguments;
        EXPECT_EQ(HiddenFiles(Out), std::vector<std::string>{}) << c.Arguments;
    }
}

TEST_F(CaptureProgram, TwoCapturesIntoTheSamePlaceAtOnceLeaveWholePictures) {
    // Different pictures under the same names, written at the same moments.
    UseScript(kFadeScript);
    const std::string times[2] = {"--time 900 --time 1500 --time 2100 --time 2400",
                                  "--time 950 --time 1550 --time 2150 --time 2450"};
    std::thread other([&] { EXPECT_EQ(Capture(times[1] + " --out " + Out + "/shared").ExitCode, 0); });
    EXPECT_EQ(Capture(times[0] + " --out " + Out + "/shared").ExitCode, 0);
    other.join();
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(Capture(times[i] + " --out " + Out + "/alone" + std::to_string(i)).ExitCode, 0);
    for (const char* name : {"000000.png", "000001.png", "000002.png", "000003.png"}) {
        const std::string shared = Slurp(Out + "/shared/" + name);
        const std::string alone[2] = {Slurp(Out + "/alone0/" + name), Slurp(Out + "/alone1/" + name)};
        EXPECT_TRUE(alone[0] != alone[1]) << name;
        EXPECT_TRUE(shared == alone[0] || shared == alone[1]) << name << " is one capture's picture, whole";
    }
    EXPECT_EQ(HiddenFiles(Out), std::vector<std::string>{});
}

namespace {

// Starts the capture in a session of its own, as a terminal's foreground job, stderr into `errors`.
pid_t StartCapture(const std::string& demo, const std::string& arguments, const std::string& errors) {
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        if (chdir(demo.c_str()) != 0) _exit(126);
        execl("/bin/sh", "sh", "-c", ("exec ./vellum_capture " + arguments).c_str(), (char*)nullptr);
        _exit(127);
    }
    return pid;
}

// Waits until `file` holds something matching `pattern` (at most 60 s).
bool WaitFor(const std::string& file, const std::regex& pattern) {
    for (int i = 0; i < 600; ++i) {
        if (std::regex_search(Slurp(file), pattern)) return true;
        usleep(100000);
    }
    return false;
}

int ExitCodeOf(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

} // namespace

TEST_F(CaptureProgram, CtrlCStopsAVideoThatStaysPlayableWithTheFramesSoFar) {
    const std::string errors = Out + "/stderr.txt", video = Out + "/video.mp4";
    const pid_t pid = StartCapture(Demo, "--from 0 --to 6000 --fps 30 --out " + video, errors);
    ASSERT_TRUE(WaitFor(errors, std::regex("frame [0-9]{2,}/1800"))) << Slurp(errors);
    // As a terminal's Ctrl-C does: to the whole foreground group.
    kill(-pid, SIGINT);
    EXPECT_EQ(ExitCodeOf(pid), 130);
    std::smatch held;
    const std::string said = Slurp(errors);
    ASSERT_TRUE(std::regex_search(
        said, held, std::regex("stopped by SIGINT: " + video + " holds the first ([0-9]+) of 1800 frames")))
        << said;
    const std::string frames = StreamFrames(video);
    EXPECT_EQ(frames.rfind("video," + held[1].str() + "\naudio,", 0), 0u) << frames;
    EXPECT_EQ(HiddenFiles(Out), std::vector<std::string>{});
}

TEST_F(CaptureProgram, SigtermStopsPicturesBetweenTwoAndLeavesTheWrittenOnesWhole) {
    std::string times;
    for (int t = 0; t < 12000; t += 60)
        times += " --time " + std::to_string(t);
    const std::string errors = Out + "/stderr.txt";
    const pid_t pid = StartCapture(Demo, times + " --out " + Out + "/pictures", errors);
    ASSERT_TRUE(WaitFor(errors, std::regex("picture [0-9]+/200"))) << Slurp(errors);
    kill(pid, SIGTERM);
    EXPECT_EQ(ExitCodeOf(pid), 143);
    std::smatch written;
    const std::string said = Slurp(errors);
    ASSERT_TRUE(
        std::regex_search(said, written, std::regex("stopped by SIGTERM: ([0-9]+) of 200 pictures written")))
        << said;
    const int count = std::stoi(written[1]);
    EXPECT_LT(count, 200);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Out + "/pictures"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(static_cast<int>(names.size()), count);
    for (int n = 0; n < count; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%06d.png", n);
        EXPECT_EQ(names[size_t(n)], name);
        // Whole: a PNG ends with its IEND chunk.
        const std::string picture = Slurp(Out + "/pictures/" + name);
        ASSERT_GT(picture.size(), 12u);
        EXPECT_EQ(picture.substr(picture.size() - 8, 4), "IEND") << name;
    }
}

TEST_F(CaptureProgram, LongWorkShowsItsProgress) {
    // Long enough to pass the half second the line stays quiet for: every picture is drawn and written in
    // full, while the fast-forward between them costs next to nothing.
    std::string times;
    for (int time = 4000; time < 6000; time += 100)
        times += " --time " + std::to_string(time);
    const TRun pictures = Capture(times + " --out " + Out);
    EXPECT_EQ(pictures.ExitCode, 0);
    // stderr is a file here: whole lines, no carriage return to rewrite them in place.
    EXPECT_NE(pictures.Errors.find("capture: picture 20/20 (100%)\n"), std::string::npos) << pictures.Errors;
    const TRun sheet = Capture("--contact-sheet " + Out + "/sheet.png --every 5");
    EXPECT_EQ(sheet.ExitCode, 0);
    EXPECT_TRUE(std::regex_search(sheet.Errors, std::regex("capture: thumbnail ([0-9]+)/\\1 \\(100%\\)\n")))
        << sheet.Errors;
    EXPECT_EQ(pictures.Errors.find('\r'), std::string::npos) << pictures.Errors;
    EXPECT_EQ(sheet.Errors.find('\r'), std::string::npos) << sheet.Errors;
}

TEST_F(CaptureProgram, AnOutputThatIsThereAndNotARegularFileIsRefusedBeforeAnyWork) {
    // The rename would take the place of the node itself (as root, even of /dev/null): nodes of the
    // test's own stand in for the system's.
    ASSERT_EQ(mkfifo((Out + "/fifo.png").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((Out + "/fifo.mp4").c_str(), 0600), 0);
    fs::create_directory(Out + "/dd");
    fs::create_directory(Out + "/sheet.png");
    const bool device = mknod((Out + "/dd/000000.png").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (!device) {
        ASSERT_EQ(mkfifo((Out + "/dd/000000.png").c_str(), 0600), 0);
    }
    const std::string node = device ? "a device, not a regular file" : "a FIFO, not a regular file";
    const struct {
        std::string Arguments, Said;
    } cases[] = {
        {"--contact-sheet " + Out + "/fifo.png", "capture: cannot write " + Out + "/fifo.png: a FIFO, not a regular file\n"},
        {"--contact-sheet " + Out + "/sheet.png", "capture: cannot write " + Out + "/sheet.png: a directory, not a file\n"},
        {"--time 0 --out " + Out + "/dd", "capture: cannot write " + Out + "/dd/000000.png: " + node + "\n"},
        {"--from 0 --to 100 --fps 2 --out " + Out + "/dd", "capture: cannot write " + Out + "/dd/000000.png: " + node + "\n"},
        {"--from 0 --to 100 --out " + Out + "/fifo.mp4", "capture: cannot write " + Out + "/fifo.mp4: a FIFO, not a regular file\n"},
    };
    for (const auto& c : cases) {
        const TRun run = Capture(c.Arguments);
        EXPECT_EQ(run.ExitCode, 1) << c.Arguments;
        EXPECT_EQ(run.Errors, c.Said) << "nothing else done: " << c.Arguments;
    }
    EXPECT_TRUE(fs::is_fifo(Out + "/fifo.png"));
    EXPECT_TRUE(fs::is_fifo(Out + "/fifo.mp4"));
    EXPECT_TRUE(device ? fs::is_character_file(Out + "/dd/000000.png") : fs::is_fifo(Out + "/dd/000000.png"));
    EXPECT_EQ(HiddenFiles(Out), std::vector<std::string>{});
}

TEST_F(CaptureProgram, NeverWritesOverTheDemosOwnFiles) {
    UseScript(kFadeScript);
    const std::string script = Slurp(Demo + "/sync.nsk"), picture = Slurp(Demo + "/bg.tga");
    fs::create_symlink("sync.nsk", Demo + "/link.png");
    // The script, a picture, the script through a link, a plug-in.
    for (const std::string output : {"sync.nsk", "bg.tga", "./link.png", "fxplug.so"}) {
        const TRun run = Capture("--contact-sheet " + output + " --every 60");
        EXPECT_EQ(run.ExitCode, 2) << output;
        EXPECT_NE(run.Errors.find("capture: " + output + " is the demo's input "), std::string::npos)
            << run.Errors;
        EXPECT_NE(run.Errors.find("; not writing over it\n"), std::string::npos) << run.Errors;
    }
    EXPECT_TRUE(Slurp(Demo + "/sync.nsk") == script);
    EXPECT_TRUE(Slurp(Demo + "/bg.tga") == picture);
    EXPECT_TRUE(fs::is_symlink(Demo + "/link.png"));
    EXPECT_EQ(HiddenFiles(Demo), std::vector<std::string>{});
}

TEST_F(CaptureProgram, UnderFixedGLAPlugInThatDoesNotLoadEndsTheCapture) {
    // The comparison mode: a picture without the plug-in's effect would compare nothing.
    UseScript(kFadeScript);
    Put(Demo + "/fixedgl/fxplug.so", std::string(4096, 'x'));
    const TRun run = Capture("--gl fixedgl --time 1000 --out " + Out + "/pictures");
    EXPECT_EQ(run.ExitCode, 1) << run.Errors;
    EXPECT_NE(run.Errors.find("capture: --gl fixedgl: cannot load fxPlug: "), std::string::npos) << run.Errors;
    EXPECT_FALSE(fs::exists(Out + "/pictures/000000.png"));
}
