// The facts the demo is built around, in one place: its files and plug-in libraries, its screen, the marks
// in the music where it goes quiet and where it ends (in bytes of decoded music, and the same marks in
// centiseconds of demo time), the seek bar's step and the keys its twelve parts are registered under.
#pragma once

#include "platform/AudioFormat.h"

#include <cstdint>

inline constexpr const char* kMusicFileName = "Mona Vesper - Paper Kite - CD Version.mp3";
inline constexpr const char* kSyncFileName = "sync.nsk";
inline constexpr const char* kScreenshotFileName =
    "bmp1.bmp"; // in the working directory, not at a drive root

// The plug-in libraries, by the names the hosts hand the loader (which maps them to file names).
inline constexpr const char* kFxPlugLibraryName = "fxPlug";
inline constexpr const char* kQuillLibraryName = "vellum"; // the outside library both Quill parts share

// The demo's screen: the display mode it switches to, its window and every frame it draws.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kScreenBitsPerPixel = 32;

// Demo time runs in centiseconds of the decoded music: 1764 bytes each.
constexpr double kBytesPerCentisecond = kMusicBytesPerSecond / 100.0;

constexpr uint32_t kSilenceMark = 21505416; // music byte position past which all volumes go to 0
constexpr uint32_t kEndMark = 21805416;     // past which nothing is drawn any more
constexpr double kSilenceMarkTime = kSilenceMark / kBytesPerCentisecond; // the same marks in centiseconds
constexpr double kEndMarkTime = kEndMark / kBytesPerCentisecond;

// Past the end mark nothing is drawn any more and the last frame stays on screen: at a time in centiseconds,
// and at a music position in bytes (unsigned: a failed position query, 0xFFFFFFFF, counts as past).
constexpr bool IsPastTheEnd(double time) {
    return time * kBytesPerCentisecond > static_cast<double>(kEndMark);
}
constexpr bool IsPositionPastTheEnd(uint32_t position) {
    return position > kEndMark;
}

constexpr double kTrackBarUnit = 100000.0; // bytes of decoded music per step of the seek bar (~0.567 s)

// The part keys the sync script names, in registration order. Names match ignoring ASCII case.
inline constexpr const char* kPartKeys[] = {"m8x8",  "Back1",    "Front",     "Back2", "Speaker", "weffo",
                                            "Vosk1", "KretsBak", "KretsFram", "white", "Quill1",  "Quill2"};
constexpr int kPartKeyCount = sizeof kPartKeys / sizeof kPartKeys[0];
// Keys whose parts share one library instance and so its state: what starts one anew starts all of them.
inline constexpr const char* kSharedStateKeys[] = {"Quill1", "Quill2"};
