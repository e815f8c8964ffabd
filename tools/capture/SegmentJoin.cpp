// Segment files and their join.
#include "tools/capture/SegmentJoin.h"

#include "contract/DemoFacts.h"
#include "platform/Audio.h"
#include "platform/ChildProcess.h"
#include "platform/Log.h"
#include "tools/capture/CaptureSession.h"
#include "tools/capture/VideoEncoder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// A segment as ffprobe reads it: its tag and the frames it decodes to.
struct TSegmentProbe {
    bool Ok = false;
    std::string Tag;
    // Stays -1 when ffprobe's output holds no frame count.
    long Frames = -1;
};

// Decodes every frame (a damaged file ends early or fails) and reads the tag, through a file of ffprobe's
// own beside the segments.
TSegmentProbe Probe(const std::string& file, const std::string& scratch) {
    TSegmentProbe probe;
    TChildProcess ffprobe;
    const std::vector<std::string> command = {
        "ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
        "stream=nb_read_frames:format_tags=vellum", "-of", "default=nw=1", "-o", scratch, file};
    if (!ffprobe.Start(command, 0)) {
        Log("capture", "ffprobe %s", ffprobe.GetStartError().c_str());
        return probe;
    }
    // ffprobe has to end before its output file is read, or the last lines could be missing.
    const TChildExit exit = ffprobe.Finish();
    std::ifstream in(scratch);
    for (std::string line; std::getline(in, line);) {
        // 15 is the length of "nb_read_frames=", so "nb_read_frames=600" gives 600; the 11 below
        // skips "TAG:vellum=" in the same way.
        if (line.rfind("nb_read_frames=", 0) == 0) probe.Frames = std::atol(line.c_str() + 15);
        // Matroska keeps tag names in capitals.
        if (line.rfind("TAG:vellum=", 0) == 0 || line.rfind("TAG:VELLUM=", 0) == 0) probe.Tag = line.substr(11);
    }
    // Closed before the removal, since Windows does not delete a file that is open this way.
    in.close();
    std::error_code ignored;
    fs::remove(scratch, ignored);
    probe.Ok = exit.Success;
    return probe;
}

// The video a tag describes, and the segment's place in it.
struct TSegmentInfo {
    std::string Video; // everything but the segment's own numbers
    int K = 0, N = 0;
    long First = 0, End = 0;
    double From = 0, To = 0, Fps = 0;
    int Width = 0, Height = 0;
};

// Reads the fields in the order SegmentTag writes them, so the two must change together. A missing
// or malformed number fails the stream, and the tag is refused.
bool ParseTag(const std::string& tag, TSegmentInfo& info) {
    std::istringstream in(tag);
    std::string word;
    in >> word;
    if (word != "vellum-segment") return false;
    in >> info.K >> info.N >> info.First >> info.End >> info.From >> info.To >> info.Fps >> info.Width >>
        info.Height;
    if (!in) return false;
    std::ostringstream video;
    // 17 significant digits tell any two doubles apart, so Video strings match only when the times
    // and the rate are exactly equal.
    video.precision(17);
    video << info.N << ' ' << info.From << ' ' << info.To << ' ' << info.Fps << ' ' << info.Width << 'x'
          << info.Height;
    info.Video = video.str();
    return true;
}

} // namespace

std::string SegmentFileName(const std::string& folder, int k, int n) {
    // The pattern in JoinSegments has to accept this form: segment 2 of 3 is "segment-2-of-3.mkv".
    return (fs::path(folder) / ("segment-" + std::to_string(k) + "-of-" + std::to_string(n) + ".mkv")).string();
}

std::string SegmentTag(const TCaptureOptions& o, int k, int n) {
    long first = 0, end = 0;
    o.SegmentFrames(k, n, first, end);
    std::ostringstream tag;
    // Enough digits for ParseTag to get the same doubles back; with rounded times, JoinSegments
    // could compute other frame bounds than the ones stored here.
    tag.precision(17);
    tag << "vellum-segment " << k << ' ' << n << ' ' << first << ' ' << end << ' ' << o.From << ' ' << o.To
        << ' ' << o.Fps << ' ' << o.Width << ' ' << o.Height;
    return tag.str();
}

// Works in three passes: the file names give N, then each segment is probed and checked while the
// concat list grows, and only then does the encoder read that list and add the music. Any failed
// check returns 1 before the encoder exists, so `out` is untouched.
int JoinSegments(const std::string& folder, const std::string& out, TCaptureQuality quality) {
    // How many segments: the N the folder's segment files name (all must name the same).
    const std::regex pattern(R"(segment-(\d+)-of-(\d+)\.mkv)");
    int n = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::smatch m;
        const std::string name = entry.path().filename().string();
        if (!std::regex_match(name, m, pattern)) continue;
        const int count = std::stoi(m[2]);
        // n is 0 until the first segment name is seen. K is not looked at here; a gap in the
        // numbering shows up in the loop over k below.
        if (n && count != n) {
            Log("capture", "join: %s holds segments of %d and of %d; one video's segments only", folder.c_str(),
                n, count);
            return 1;
        }
        n = count;
    }
    // A folder that cannot be opened yields an empty iteration with `error` set, so n is 0 as well
    // and the message adds the reason.
    if (error || n == 0) {
        Log("capture", "join: no segments (segment-K-of-N.mkv) in %s%s%s", folder.c_str(),
            error ? ": " : "", error ? error.message().c_str() : "");
        return 1;
    }
    // Every segment there, whole, of the same video, holding its own frames: the segments then cover the
    // video's frames once each, in order.
    TSegmentInfo video;
    const std::string list = (fs::path(folder) / ".join-list.txt").string();
    std::ofstream concat(list);
    for (int k = 1; k <= n; ++k) {
        const std::string file = SegmentFileName(folder, k, n);
        if (!fs::is_regular_file(file)) {
            Log("capture", "join: segment %d of %d is missing: %s; nothing written", k, n, file.c_str());
            return 1;
        }
        const TSegmentProbe probe = Probe(file, (fs::path(folder) / ".join-probe.txt").string());
        TSegmentInfo info;
        if (!probe.Ok || !ParseTag(probe.Tag, info)) {
            Log("capture", "join: segment %d of %d is damaged (it does not read as a segment): %s; nothing written",
                k, n, file.c_str());
            return 1;
        }
        // The first segment sets the reference the others are compared with. Checking K against
        // the file's place also catches a segment that was renamed.
        if (k == 1) video = info;
        if (info.K != k || info.N != n || info.Video != video.Video) {
            Log("capture", "join: %s belongs to another video or place (%s); nothing written", file.c_str(),
                probe.Tag.c_str());
            return 1;
        }
        // The bounds are computed again from the tag's own times and rate, then compared with the
        // stored ones and the decoded count: a segment tagged 200 to 400 must decode to 200
        // frames, and 199 is refused.
        TCaptureOptions o;
        o.From = info.From, o.To = info.To, o.Fps = info.Fps;
        long first = 0, end = 0;
        o.SegmentFrames(k, n, first, end);
        if (info.First != first || info.End != end || probe.Frames != end - first) {
            Log("capture", "join: segment %d of %d is damaged: %ld frames, not %ld: %s; nothing written", k, n,
                probe.Frames, end - first, file.c_str());
            return 1;
        }
        // The list's names are quoted for ffmpeg: a quote is closed, escaped and opened again.
        std::string quoted;
        // A folder named it's becomes it'\''s inside the quotes. The path is absolute because
        // ffmpeg resolves relative names against the list's own folder.
        for (char c : fs::absolute(file).string())
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        concat << "file '" << quoted << "'\n";
    }
    // Flushes the list to disk before ffmpeg opens it.
    concat.close();
    TVideoFormat format;
    format.Width = video.Width, format.Height = video.Height, format.Fps = video.Fps;
    format.Quality = quality;
    // A list here makes the encoder take its pictures from the files, so no frame feed exists and
    // the sound goes through standard input.
    format.ConcatList = list;
    TVideoEncoder encoder(out, format);
    std::string problem;
    int status = 0;
    if (!encoder.Start(problem)) {
        Log("capture", "join: %s", problem.c_str());
        status = 1;
    } else {
        TDecodedMusic music(kMusicFileName);
        if (!music.IsValid()) {
            Log("capture", "join: %s: %s; the sound track is silent", kMusicFileName, music.GetError().c_str());
        }
        TCaptureOptions o;
        o.From = video.From, o.Fps = video.Fps;
        o.To = video.To;
        std::vector<int16_t> pcm;
        // The stretch ends at the time of the frame index one past the last, so the sound follows
        // the frame count rather than To itself.
        MusicStretch(&music, o.From, o.GetFrameTime(o.GetFrameCount()), pcm);
        encoder.StartSound(std::move(pcm));
        // false: the join is not cut short, so the whole sound track is written before ffmpeg's
        // input ends.
        if (!encoder.Finish(false, problem)) {
            Log("capture", "join: %s", problem.c_str());
            status = 1;
        }
    }
    // ffmpeg reads the list while it runs, so it goes only after Finish. A failed removal does not
    // change the exit status.
    fs::remove(list, error);
    if (status == 0) Log("capture", "joined %d segments into %s", n, out.c_str());
    return status;
}
