// The capture tool's arguments are bounded before any work: a mistyped number names its option instead of
// starting a run of days, a count that overflows, or one that writes nothing.
#include "tools/capture/CaptureOptions.h"

#include "contract/DemoFacts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The usage problem, or "" when the arguments are taken.
std::string Problem(const std::vector<std::string>& arguments, TCaptureOptions* taken = nullptr) {
    // The parser gets an argv as main would, with the program's name in front of the arguments.
    std::vector<const char*> argv = {"vellum_capture"};
    // By reference, because argv keeps pointers into these strings; a copy made per turn would be
    // gone before the parse.
    for (const std::string& a : arguments)
        argv.push_back(a.c_str());
    TCaptureOptions options;
    try {
        ParseCaptureOptions(static_cast<int>(argv.size()), argv.data(), options);
    } catch (const TCaptureUsageError& error) {
        return error.Problem;
    }
    // Reached only when the parse succeeds, so after a usage error the caller's options stay as
    // they were.
    if (taken) *taken = options;
    return "";
}

} // namespace

TEST(CaptureOptions, NumbersOutOfBoundsAreUsageErrorsNamingTheOption) {
    // The rows sit on both sides of each limit: 1 and 240 fps are taken while 0.5 and 1e9 are not,
    // and --every 0.0124 is taken while 0.0123 gives 10050 thumbnails, too many. An interval of
    // 1e-320 makes the count overflow to inf, which must still be reported as a usage error.
    const struct {
        std::vector<std::string> Arguments;
        std::string Problem; // the start of it; "" when taken
    } cases[] = {
        {{"--from", "0", "--to", "100", "--fps", "1e9", "--out", "v.mp4"}, "--fps 1e9 is out of range"},
        {{"--from", "0", "--to", "100", "--fps", "1e20", "--out", "frames"}, "--fps 1e20 is out of range"},
        {{"--from", "0", "--to", "100", "--fps", "0.5", "--out", "v.mp4"}, "--fps 0.5 is out of range"},
        {{"--from", "0", "--to", "100", "--fps", "-30", "--out", "v.mp4"}, "--fps -30 is out of range"},
        {{"--from", "0", "--to", "100", "--fps", "240", "--out", "v.mp4"}, ""},
        {{"--from", "0", "--to", "100", "--fps", "1", "--out", "v.mp4"}, ""},
        {{"--contact-sheet", "s.png", "--every", "1e-12"}, "--every 1e-12 gives 1.23613e+14 thumbnails"},
        {{"--contact-sheet", "s.png", "--every", "1e-320"}, "--every 1e-320 gives inf thumbnails"},
        {{"--contact-sheet", "s.png", "--every", "0.0123"}, "--every 0.0123 gives 10050 thumbnails"},
        {{"--contact-sheet", "s.png", "--every", "0.0124"}, ""},
        {{"--contact-sheet", "s.png", "--every", "0"}, "--every must be positive"},
        {{"--time", "-1", "--out", "d"}, "--time -1 is before the show starts"},
        {{"--time", "0", "--time", "-0.5", "--out", "d"}, "--time -0.5 is before the show starts"},
        {{"--from", "-100", "--to", "100", "--out", "v.mp4"}, "--from -100 is before the show starts"},
        {{"--time", "1e300", "--out", "d"}, ""}, // past the end: the last frame, said so when captured
        {{"--time", "nan", "--out", "d"}, "--time needs a number, not \"nan\""},
        {{"--time", "inf", "--out", "d"}, "--time needs a number, not \"inf\""},
        {{"--from", "1e300", "--to", "end", "--out", "v.mp4"}, "--from must be before --to"},
        {{"--time", "0", "--out", "d", "--gl", "webgl"}, "--gl needs system or fixedgl, not \"webgl\""},
        {{"--time", "0", "--out", "d", "--gl"}, "--gl needs system or fixedgl"},
        {{"--gl", "fixedgl", "--contact-sheet", "s.png"}, ""},
    };
    for (const auto& c : cases) {
        std::string command;
        for (const std::string& a : c.Arguments)
            command += a + " ";
        const std::string problem = Problem(c.Arguments);
        // Needs its own branch: an empty text is the start of every message, so the prefix check
        // below would pass whatever the problem was.
        if (c.Problem.empty()) {
            EXPECT_EQ(problem, "") << command;
        } else {
            // Only the start is compared, leaving the rest of the message free to change; a
            // problem shorter than the expected start does not match.
            EXPECT_EQ(problem.compare(0, c.Problem.size(), c.Problem), 0) << command << "-> " << problem;
        }
    }
}

TEST(CaptureOptions, TheGLToDrawWithIsTheSystemsUnlessFixedGLIsAsked) {
    TCaptureOptions o;
    // ASSERT, not EXPECT: after a failed parse o would hold nothing worth checking.
    ASSERT_EQ(Problem({"--time", "0", "--out", "d"}, &o), "");
    EXPECT_EQ(o.GL, TCaptureGL::System);
    ASSERT_EQ(Problem({"--gl", "fixedgl", "--time", "0", "--out", "d"}, &o), "");
    EXPECT_EQ(o.GL, TCaptureGL::FixedGL);
    // When an option is repeated the last one wins, here with another option between the two.
    ASSERT_EQ(Problem({"--gl", "fixedgl", "--time", "0", "--gl", "system", "--out", "d"}, &o), "");
    EXPECT_EQ(o.GL, TCaptureGL::System);
}

TEST(CaptureOptions, CountsStayWithinTheirBoundsAtTheLimits) {
    TCaptureOptions o;
    ASSERT_EQ(Problem({"--from", "0", "--to", "1e300", "--fps", "240", "--out", "v.mp4"}, &o), "");
    // An end far past the show is cut back to the end mark, which keeps the frame count below
    // small enough for an integer.
    EXPECT_EQ(o.To, kEndMarkTime);
    // Times are in hundredths of a second, so 240 frames a second are 2.4 per unit: 100 units give
    // 240 frames.
    EXPECT_EQ(o.GetFrameCount(), std::lround(kEndMarkTime * 2.4));
    ASSERT_EQ(Problem({"--contact-sheet", "s.png", "--every", "0.0124"}, &o), "");
    EXPECT_LE(o.GetThumbnailCount(), kMaxThumbnails);
    // Shows that the interval really lies close to the limit; without it, a count far too small
    // would pass the check above.
    EXPECT_GT(o.GetThumbnailCount(), kMaxThumbnails - 50);
}
