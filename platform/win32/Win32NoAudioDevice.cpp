// Stands in for the wave-out device until Win32AudioDevice.cpp takes its place: no device, so the played
// stream keeps time with the counter clock, as on a machine without a sound card.
#include "platform/Backend.h"

bool Backend::OpenAudioDevice(TAudioDeviceInfo&, std::string& error) {
    error = "no audio device in this build";
    return false;
}

void Backend::StartAudioDevice() {}
void Backend::PauseAudioDevice() {}
void Backend::CloseAudioDevice() {}
void Backend::LockAudioDevice() {}
void Backend::UnlockAudioDevice() {}

int64_t Backend::AudioDevicePlayedFrames() {
    return -1;
}
