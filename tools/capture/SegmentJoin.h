// Segments of a video: the K-th of N stretches of --from..--to rendered on its own into a lossless file,
// and the join that checks every frame is there once and writes the video with the music.
#pragma once

#include "tools/capture/CaptureOptions.h"

#include <string>

// The file segment `k` of `n` goes to in `folder`.
std::string SegmentFileName(const std::string& folder, int k, int n);
// What a segment file carries about itself (its "vellum" tag): the video it belongs to and its frames.
std::string SegmentTag(const TCaptureOptions& o, int k, int n);

// Joins the segments in `folder` into `out` with the music of the demo directory it runs in, encoded as
// `quality` asks. Every segment must be there, whole, of one video and hold exactly its frames; otherwise
// the first that is not is named and nothing is written under `out`. The exit status: 0, or 1.
int JoinSegments(const std::string& folder, const std::string& out, TCaptureQuality quality);
