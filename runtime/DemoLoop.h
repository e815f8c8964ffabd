// One pass of the demo's frame loop: messages, the parts' signals and paints, the developer requests
// (screenshot, seek), presenting, the clock step and the end-of-music marks.
#pragma once

#include <string>

class TForm1;
class TMusicStream;
class TTiming;
class TFramePass;

// What a pass does outside the runtime: the window system, the device and the audio output.
class TDemoLoopOutput {
public:
    virtual ~TDemoLoopOutput() = default;
    virtual void PumpMessages() = 0;
    // May raise EDemoError when the file cannot be written; the show goes on.
    virtual void SaveScreenshot(const std::string& fileName) = 0;
    virtual void Present() = 0;
    // Gives up the processor: 0 for the rest of the time slice.
    virtual void Sleep(unsigned milliseconds) = 0;
    // Every volume to 0.
    virtual void SilenceAll() = 0;
};

class TDemoLoop {
public:
    TDemoLoop(TForm1& form, TMusicStream& music, TTiming& clock, TFramePass& pass, TDemoLoopOutput& output);

    // One pass. Once the music is past the end mark, a pass only pumps messages and waits a little: nothing
    // is drawn any more, and the caller goes on until the application is told to terminate.
    void RunPass();
    bool IsEnded() const { return Ended; }

private:
    TForm1& Form;
    TMusicStream& Music;
    TTiming& Clock;
    TFramePass& Pass;
    TDemoLoopOutput& Output;
    bool Ended = false;
};
