// The application object's share that every backend has in common: the termination request, the signal
// that made it, Shift with the key being handled and the window it goes to, and giving up the processor.
#include "platform/Backend.h"
#include "platform/Window.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

struct TApplicationState {
    std::atomic<bool> TerminateRequested{false};
    std::atomic<int> TerminationSignal{0}; // the first signal that requested termination, 0 before one
    bool KeyShift = false;                 // Shift held with the key press being handled
};
TApplicationState App;

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler sets the flags");
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets the flags");

} // namespace

void RequestTermination(int signal) {
    if (signal != 0) {
        int none = 0;
        App.TerminationSignal.compare_exchange_strong(none, signal);
    }
    App.TerminateRequested = true;
}

void DeliverKeyDown(TPlatformWindow* window, int virtualKey, bool shift) {
    if (!window && !PlatformWindows().empty()) window = PlatformWindows().front();
    if (!window) return;
    App.KeyShift = shift;
    if (window->OnKeyDown) window->OnKeyDown(virtualKey);
    App.KeyShift = false;
}

void Application::Terminate() {
    RequestTermination(0);
}

bool Application::Terminated() {
    return App.TerminateRequested;
}

int Application::TerminationSignal() {
    return App.TerminationSignal;
}

bool Application::KeyWithShift() {
    return App.KeyShift;
}

void PlatformSleep(unsigned milliseconds) {
    Backend::Sleep(milliseconds);
}

void SleepThread(unsigned milliseconds) {
    if (milliseconds == 0) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}
