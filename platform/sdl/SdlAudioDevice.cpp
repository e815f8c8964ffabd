// The audio device over SDL: its callback asks the shared mixer for every buffer. SDL's dummy and disk
// drivers stand in for a device on machines without one; their pacing decides the position's clock.
#include "platform/AudioFormat.h"
#include "platform/Backend.h"
#include "platform/sdl/SdlPlatform.h"

#include <cstring>

namespace {

void AudioCallback(void*, Uint8* stream, int length) {
    MixAudio(reinterpret_cast<int16_t*>(stream), length / kBytesPerFrame);
}

} // namespace

bool Backend::OpenAudioDevice(TAudioDeviceInfo& info, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kMusicRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kMusicChannels;
    wanted.samples = 1024;
    wanted.callback = AudioCallback;
    SDL_AudioSpec obtained{};
    Sdl.AudioDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (!Sdl.AudioDevice) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    auto driverIs = [driver](const char* name) { return driver && std::strcmp(driver, name) == 0; };
    info.Clock = driverIs("dummy")  ? TAudioClock::Clock
                 : driverIs("disk") ? TAudioClock::HandedClock
                                    : TAudioClock::Estimate;
    info.BufferFrames = obtained.samples;
    // Drivers paced by sleeps "play" a buffer while waiting for the next callback; real devices hold one
    // more.
    info.LatencyFrames = info.Clock == TAudioClock::Estimate ? obtained.samples : 0;
    return true;
}

void Backend::StartAudioDevice() {
    SDL_PauseAudioDevice(Sdl.AudioDevice, 0);
}

void Backend::PauseAudioDevice() {
    SDL_PauseAudioDevice(Sdl.AudioDevice, 1);
}

void Backend::CloseAudioDevice() {
    SDL_CloseAudioDevice(Sdl.AudioDevice);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    Sdl.AudioDevice = 0;
}

void Backend::LockAudioDevice() {
    SDL_LockAudioDevice(Sdl.AudioDevice);
}

void Backend::UnlockAudioDevice() {
    SDL_UnlockAudioDevice(Sdl.AudioDevice);
}

int64_t Backend::AudioDevicePlayedFrames() {
    return -1; // SDL does not say; its devices are Estimate ones
}
