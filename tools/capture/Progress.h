// A progress line on stderr for long work, rewritten in place on a terminal, "capture: picture 12/100
// (12%)"; elsewhere (a log file, a pipe) a whole line now and then.
#pragma once

#include <chrono>
#include <string>

class TProgress {
public:
    // `what`: the unit counted ("frame", "picture"); it must outlive the line.
    TProgress(const char* what, long total);
    // Ends the line, if one was shown.
    ~TProgress();
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    // `done` of the total are done. Quiet for work that ends within half a second, then a few times a second;
    // the last step always shows once the line is up.
    void Show(long done);
    // Ends the line, so that what is logged next starts on a line of its own.
    void End();
    // From now on every progress in this process goes, as "done total", into `file` (rewritten a few times
    // a second) instead of onto stderr: a process that runs a share of the work for another, which shows
    // one line for the whole.
    static void ReportTo(const std::string& file);

private:
    using TClock = std::chrono::steady_clock;
    const char* What;
    long Total;
    TClock::time_point Started, LastShown;
    bool InPlace; // stderr is a terminal
    bool Shown = false;
};
