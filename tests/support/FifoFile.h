// A FIFO where the demo expects a file. Opening one for reading waits for a writer: a reader that does so
// would hold its test until the time-out, so a watchdog plays the writer after a few seconds and the test
// fails with a message instead.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

// Runs `read`; true when it came back within `limit` without anyone writing to the FIFO at `path`.
inline bool ReturnsWithoutWaitingOn(const std::string& path, const std::function<void()>& read,
                                    std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::atomic<bool> released{false};
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (done.wait_for(lock, limit, [&] { return finished; })) return;
        lock.unlock();
        // Open and close the writing end until the reader has gone past its open.
        released = true;
        while (true) {
            const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::lock_guard<std::mutex> again(mutex);
            if (finished) return;
        }
    });
    read();
    {
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
    }
    done.notify_all();
    watchdog.join();
    return !released;
}

class TFifoFile {
public:
    explicit TFifoFile(std::string path) : Path(std::move(path)) {
        unlink(Path.c_str());
        Made = mkfifo(Path.c_str(), 0600) == 0;
    }
    ~TFifoFile() { unlink(Path.c_str()); }
    TFifoFile(const TFifoFile&) = delete;
    TFifoFile& operator=(const TFifoFile&) = delete;

    bool IsMade() const { return Made; }
    const std::string& GetPath() const { return Path; }

    bool ReturnsWithoutWaiting(const std::function<void()>& read) {
        return ReturnsWithoutWaitingOn(Path, read);
    }

private:
    std::string Path;
    bool Made = false;
};
