// The music decoded into memory: libmpg123 decodes the whole file on a worker thread (before it plays where
// the backend has no threads), brought to 44100 Hz stereo by our resampler where the file has another format.
#include "platform/Audio.h"

#include "platform/Backend.h"
#include "platform/Log.h"
#include "platform/Resampler.h"
#include "platform/Stream.h"

#include <mpg123.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

//----------------------------------------------------------------------------------------------------------
// [SECTION] Decoding

namespace {

// The decoder's reads and seeks on our open file, POSIX read and lseek style.
mpg123_ssize_t ReadFile(void* file, void* buffer, size_t bytes) {
    const size_t n = std::fread(buffer, 1, bytes, static_cast<std::FILE*>(file));
    return n == 0 && std::ferror(static_cast<std::FILE*>(file)) ? -1 : static_cast<mpg123_ssize_t>(n);
}

off_t SeekFile(void* file, off_t offset, int whence) {
    auto* f = static_cast<std::FILE*>(file);
    if (std::fseek(f, static_cast<long>(offset), whence) != 0) return -1;
    return static_cast<off_t>(std::ftell(f));
}

} // namespace

struct TDecodedMusic::Impl {
    std::string FileName;
    std::string Error;
    mpg123_handle* Handle = nullptr;
    std::FILE* File = nullptr; // the decoder reads it through the callbacks below; closing it is ours
    long SourceRate = 0;
    int SourceChannels = 0;
    uint64_t EstimatedFrames = 0;
    // Sized once before decoding starts and never reallocated. Left uninitialised: the worker writes each
    // frame before publishing it, and zero-filling 20 MB up front would delay the start by tens of ms.
    std::unique_ptr<int16_t[]> Samples;
    uint64_t CapacityFrames = 0;
    std::atomic<uint64_t> Decoded{0};
    std::atomic<bool> Finished{false};
    std::atomic<bool> Cancel{false};
    mutable std::mutex DoneMutex;
    mutable std::condition_variable DoneSignal;
    std::thread Worker;

    bool Open();
    void Decode();
    void Append(const int16_t* stereo, size_t frames);
    void Finish();
};

bool TDecodedMusic::Impl::Open() {
    // The decoder reads the file we opened: only a regular file, and nothing waits on a FIFO.
    File = OpenRegularFile(FileName, Error);
    if (!File) {
        if (Error.empty()) Error = "no such file";
        return false;
    }
    NoteInputFile(FileName);
    if (std::fseek(File, 0, SEEK_END) == 0 && std::ftell(File) == 0) {
        Error = "the file is empty";
        return false;
    }
    std::rewind(File);
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int error = MPG123_OK;
    Handle = mpg123_new(nullptr, &error);
    if (!Handle) {
        Error = mpg123_plain_strerror(error);
        return false;
    }
    mpg123_param(Handle, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    // Signed 16-bit at whatever rate and channel count the file has; conversion happens afterwards.
    mpg123_format_none(Handle);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
        mpg123_format(Handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (mpg123_replace_reader_handle(Handle, ReadFile, SeekFile, nullptr) != MPG123_OK ||
        mpg123_open_handle(Handle, File) != MPG123_OK) {
        Error = mpg123_strerror(Handle);
        return false;
    }
    int encoding = 0;
    if (mpg123_getformat(Handle, &SourceRate, &SourceChannels, &encoding) != MPG123_OK || SourceRate <= 0) {
        Error = "not an MPEG audio stream";
        return false;
    }
    mpg123_format_none(Handle); // the format must not change mid-stream
    mpg123_format(Handle, SourceRate, SourceChannels, MPG123_ENC_SIGNED_16);
    if (mpg123_scan(Handle) != MPG123_OK) {
        Error = mpg123_strerror(Handle);
        return false;
    }
    off_t length = mpg123_length(Handle); // samples per channel, encoder delay and padding trimmed
    if (length <= 0) {
        Error = "no audio frames";
        return false;
    }
    EstimatedFrames = static_cast<uint64_t>(length) * kMusicRate / static_cast<uint64_t>(SourceRate);
    // Positions are 32-bit byte counts: keep the music within them.
    const uint64_t maxFrames = 0xFFFFFFF0ull / kBytesPerFrame;
    EstimatedFrames = std::min(EstimatedFrames, maxFrames);
    // A little room for the resampler's rounding; the exact count is known when decoding ends.
    CapacityFrames = EstimatedFrames + kMusicRate / 10;
    Samples.reset(new int16_t[CapacityFrames * 2]);
    return true;
}

void TDecodedMusic::Impl::Append(const int16_t* stereo, size_t frames) {
    const uint64_t at = Decoded.load(std::memory_order_relaxed);
    const uint64_t room = CapacityFrames - at;
    const uint64_t n = std::min<uint64_t>(frames, room);
    std::memcpy(Samples.get() + at * 2, stereo, n * 2 * sizeof(int16_t));
    Decoded.store(at + n, std::memory_order_release);
}

void TDecodedMusic::Impl::Decode() {
    const bool convert = SourceRate != kMusicRate || SourceChannels != 2;
    std::unique_ptr<TResampler> resampler;
    if (convert) resampler = std::make_unique<TResampler>(SourceRate, SourceChannels);
    std::vector<unsigned char> input(1 << 16);
    std::vector<int16_t> output;
    output.reserve(1 << 17); // a buffer's worth at up to twice the rate: no growth per buffer
    for (;;) {
        if (Cancel) break;
        size_t done = 0;
        int result = mpg123_read(Handle, input.data(), input.size(), &done);
        if (done > 0) {
            const auto* samples = reinterpret_cast<const int16_t*>(input.data());
            if (resampler) {
                output.clear();
                resampler->Put(samples, done / (kBytesPerSample * static_cast<size_t>(SourceChannels)),
                               output);
                Append(output.data(), output.size() / 2);
            } else {
                Append(samples, done / kBytesPerFrame);
            }
        }
        if (result == MPG123_DONE) break;
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
            Log("audio", "%s: decoding stopped: %s", FileName.c_str(), mpg123_strerror(Handle));
            break;
        }
    }
    if (resampler) {
        output.clear();
        resampler->Finish(output);
        Append(output.data(), output.size() / 2);
    }
    Finish();
}

void TDecodedMusic::Impl::Finish() {
    std::lock_guard<std::mutex> lock(DoneMutex);
    Finished = true;
    DoneSignal.notify_all();
}

TDecodedMusic::TDecodedMusic(const std::string& fileName) : Self(new Impl) {
    Self->FileName = fileName;
    if (!Self->Open()) {
        if (Self->Error.empty()) Self->Error = "cannot decode";
        Self->Finished = true;
        return;
    }
    if (Backend::kHasThreads) {
        Self->Worker = std::thread([impl = Self.get()] { impl->Decode(); });
    } else {
        Self->Decode(); // decoded before it plays
    }
}

TDecodedMusic::~TDecodedMusic() {
    Self->Cancel = true;
    if (Self->Worker.joinable()) Self->Worker.join();
    if (Self->Handle) {
        mpg123_close(Self->Handle);
        mpg123_delete(Self->Handle);
    }
    if (Self->File) std::fclose(Self->File);
}

bool TDecodedMusic::IsValid() const {
    return Self->Error.empty();
}
const std::string& TDecodedMusic::GetError() const {
    return Self->Error;
}
bool TDecodedMusic::IsFinished() const {
    return Self->Finished.load(std::memory_order_acquire);
}

uint64_t TDecodedMusic::GetFrameCount() const {
    return IsFinished() ? GetDecodedFrames() : Self->EstimatedFrames;
}

uint64_t TDecodedMusic::GetDecodedFrames() const {
    return Self->Decoded.load(std::memory_order_acquire);
}

void TDecodedMusic::WaitUntilDecoded() const {
    std::unique_lock<std::mutex> lock(Self->DoneMutex);
    Self->DoneSignal.wait(lock, [this] { return Self->Finished.load(); });
}

const int16_t* TDecodedMusic::GetSamples() const {
    return Self->Samples.get();
}
