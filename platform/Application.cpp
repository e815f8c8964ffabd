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
    int Modifiers = 0;                     // held with the event being handled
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

namespace {

// Calls the window's handler (when it has one) with the modifiers in force.
template <typename Handler, typename... Arguments>
void Deliver(TPlatformWindow* window, Handler TPlatformWindow::*handler, int modifiers,
             Arguments... arguments) {
    if (!window && !PlatformWindows().empty()) window = PlatformWindows().front();
    if (!window || !(window->*handler)) return;
    App.Modifiers = modifiers;
    (window->*handler)(arguments...);
    App.Modifiers = 0;
}

} // namespace

void DeliverKeyDown(TPlatformWindow* window, int virtualKey, int modifiers) {
    Deliver(window, &TPlatformWindow::OnKeyDown, modifiers, virtualKey);
}

void DeliverKeyUp(TPlatformWindow* window, int virtualKey, int modifiers) {
    Deliver(window, &TPlatformWindow::OnKeyUp, modifiers, virtualKey);
}

void DeliverPointerMove(TPlatformWindow* window, int x, int y, int modifiers) {
    Deliver(window, &TPlatformWindow::OnPointerMove, modifiers, x, y);
}

void DeliverPointerButton(TPlatformWindow* window, int button, int clicks, int x, int y, int modifiers) {
    Deliver(window, &TPlatformWindow::OnPointerButton, modifiers, button, clicks, x, y);
}

void DeliverWheel(TPlatformWindow* window, float notches, int modifiers) {
    Deliver(window, &TPlatformWindow::OnWheel, modifiers, notches);
}

void DeliverText(TPlatformWindow* window, const char* utf8, int modifiers) {
    Deliver(window, &TPlatformWindow::OnText, modifiers, utf8);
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
    return (App.Modifiers & kModShift) != 0;
}

int Application::Modifiers() {
    return App.Modifiers;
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
