#!/usr/bin/env python3
"""The edit mode's memory over many reloads, and over scripts that are large or full of errors.

Runs vellum_2 --edit offscreen (with --display: in a window on $DISPLAY, e.g. under Xvfb) in a copy of the
run directory and saves sync.nsk the way editors do (written beside it, renamed over it), waiting for each
save to be taken.

Usage: edit_reload_memory.py RUN_DIR [--reloads N]     resident memory after start-up and after N reloads
                                                       (default 100); the goal is less than 20 MB of growth
       edit_reload_memory.py RUN_DIR --large           peak memory and time to the next frame for a 50 MB
                                                       script and for one with 10^5 lint errors, against
                                                       the bound of 40 bytes a script byte + 16 MB
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

GOAL_MB = 20
VIDEO_DRIVER = "offscreen"


def rss_kb(pid, field="VmRSS"):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def link_or_copy(source, target):
    try:
        os.link(source, target)
    except OSError:
        shutil.copy2(source, target)


MUSIC = "Mona Vesper - Paper Kite - CD Version.mp3"


def short_music(path, seconds):
    """Silence as an MP3 of the given length (through lame)."""
    raw = path + ".raw"
    with open(raw, "wb") as f:
        f.write(bytes(4 * 44100 * seconds))
    subprocess.run(["lame", "--quiet", "-r", "-s", "44.1", "--bitwidth", "16", "--signed", "--little-endian",
                    "-m", "s", raw, path], check=True, stderr=subprocess.DEVNULL)
    os.remove(raw)


class EditRun:
    """vellum_2 --edit in a copy of the run directory; stderr goes to a file that is read as it grows.
    With `music_seconds`, the music is that much silence: the show then goes on silently past its end."""

    def __init__(self, run_dir, work, music_seconds=None):
        self.dir = os.path.join(work, "demo")
        shutil.copytree(run_dir, self.dir, symlinks=True, copy_function=link_or_copy)
        if music_seconds:
            os.remove(os.path.join(self.dir, MUSIC))
            short_music(os.path.join(self.dir, MUSIC), music_seconds)
        os.remove(os.path.join(self.dir, "sync.nsk"))  # never write through a link into the run directory
        shutil.copy(os.path.join(run_dir, "sync.nsk"), os.path.join(self.dir, "sync.nsk"))
        self.shipped = open(os.path.join(run_dir, "sync.nsk"), "rb").read()
        self.err_path = os.path.join(work, "stderr.txt")
        self.err = open(self.err_path, "wb")
        env = dict(os.environ, SDL_VIDEODRIVER=VIDEO_DRIVER, SDL_AUDIODRIVER="dummy")
        self.child = subprocess.Popen(["./vellum_2", "--edit"], cwd=self.dir, env=env,
                                      stdout=subprocess.DEVNULL, stderr=self.err)
        self.seen = 0
        self.wait_for("edit: Space pause", 30)

    def lines(self):
        with open(self.err_path, "rb") as f:
            return f.read().decode("utf-8", "replace").splitlines()

    def wait_for(self, fragment, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            lines = self.lines()
            for i in range(self.seen, len(lines)):
                if fragment in lines[i]:
                    self.seen = i + 1
                    return
            if self.child.poll() is not None:
                raise RuntimeError(f"vellum_2 ended ({self.child.returncode}):\n" + "\n".join(lines[-20:]))
            time.sleep(0.01)
        raise RuntimeError(f"no {fragment!r} within {seconds} s:\n" + "\n".join(self.lines()[-20:]))

    def save(self, data):
        path = os.path.join(self.dir, "sync.nsk")
        with open(path + ".new", "wb") as f:
            f.write(data)
        os.replace(path + ".new", path)

    def stop(self):
        self.child.send_signal(signal.SIGTERM)
        try:
            self.child.wait(60)
        except subprocess.TimeoutExpired:
            print("vellum_2 did not end within 60 s of SIGTERM; killed")
            self.child.kill()
            self.child.wait()
        self.err.close()


def reloads(run_dir, count):
    # Five seconds of silence as the music: the show goes on past it on its own clock, so the reloads bring
    # the parts to times further on as it plays (the end of the run says how far).
    with tempfile.TemporaryDirectory(prefix="vellum-edit-bench-") as work:
        run = EditRun(run_dir, work, music_seconds=5)
        try:
            time.sleep(6.0)
            # A few reloads first: the allocator and the GL driver settle on their working sizes.
            for i in range(5):
                run.save(run.shipped)  # a new file under the name: a change
                run.wait_for("edit: parts brought to", 30)
            before = rss_kb(run.child.pid)
            start = time.monotonic()
            for i in range(count):
                run.save(run.shipped)
                run.wait_for("edit: parts brought to", 30)
            seconds = time.monotonic() - start
            after = rss_kb(run.child.pid)
            reached = [line for line in run.lines() if "parts brought to" in line][-1].split(" to ")[1].split(" in")[0]
        finally:
            run.stop()
    growth = (after - before) / 1024.0
    print(f"resident memory: {before / 1024.0:.1f} MB after 5 reloads, {after / 1024.0:.1f} MB after "
          f"{count} more ({growth:+.1f} MB, {growth * 1024.0 / count:.0f} KB a reload; "
          f"{seconds / count * 1000.0:.0f} ms a reload; the show played on to {reached} meanwhile)")
    ok = growth < GOAL_MB * count / 100.0
    print(f"goal (less than {GOAL_MB} MB for 100 reloads): {'met' if ok else 'MISSED'}")
    return 0 if ok else 1


def reset_peak(pid):
    # From here on VmHWM is the peak since now (Linux 4.0 and later).
    with open(f"/proc/{pid}/clear_refs", "w") as f:
        f.write("5")


def ms_a_frame(run_dir, script, frames=300):
    """vellum_2 --edit started on `script`, ended after `frames` frames: milliseconds a frame after the first."""
    with tempfile.TemporaryDirectory(prefix="vellum-edit-bench-") as work:
        demo = os.path.join(work, "demo")
        shutil.copytree(run_dir, demo, symlinks=True, copy_function=link_or_copy)
        os.remove(os.path.join(demo, "sync.nsk"))
        with open(os.path.join(demo, "sync.nsk"), "wb") as f:
            f.write(script)
        env = dict(os.environ, SDL_VIDEODRIVER=VIDEO_DRIVER, SDL_AUDIODRIVER="dummy", VELLUM_FRAMES=str(frames))
        start = time.monotonic()
        result = subprocess.run(["./vellum_2", "--edit"], cwd=demo, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, timeout=600)
        seconds = time.monotonic() - start
    first = [line for line in result.stderr.decode("utf-8", "replace").splitlines() if "first frame presented" in line]
    if not first:
        raise RuntimeError("no frame presented:\n" + result.stderr.decode("utf-8", "replace")[-2000:])
    first_ms = float(first[0].split("presented ")[1].split(" ms")[0])
    return (seconds * 1000.0 - first_ms) / (frames - 1)


def large_scripts(run_dir):
    back2 = "*PART { *NAME Back2 *START 0 *STOP 12000 }\n"
    dots = "*CHANNELS { *CHANNEL {\n"
    unit = "*DOT { *FRAME 1500 *QUANTITY 1 *VALUE 1 300 }\n"  # each dot not later than the one before
    tail = "} }\n*PARTS {\n" + back2 + "}\n"
    fifty = (dots + unit * ((50 << 20) // len(unit)) + tail).encode()
    unregistered = ("*PARTS {\n" + back2 + "*PART { *NAME Nope *START 0 *STOP 100 }\n" * 100000 + "}\n").encode()
    # Two errors every 10 bytes: no name, and a window that never opens.
    dense = ("*PARTS {\n" + back2 + "*PART { }\n" * 50000 + "}\n").encode()
    cases = [("50 MB of dots out of order", fifty), ("10^5 parts of no registered name", unregistered),
             ("10^5 errors in 50 000 empty parts", dense)]
    failures = 0
    for name, script in cases:
        with tempfile.TemporaryDirectory(prefix="vellum-edit-bench-") as work:
            run = EditRun(run_dir, work)
            try:
                time.sleep(2.0)  # the first frames of the show settle the renderer's own memory
                base = rss_kb(run.child.pid)
                reset_peak(run.child.pid)
                lines_before = len(run.lines())
                start = time.monotonic()
                run.save(script)
                run.wait_for("not taken; the previous script plays on", 300)
                taken = time.monotonic() - start
                time.sleep(1.0)  # a second of frames with the errors up
                peak = rss_kb(run.child.pid, "VmHWM")
                after = rss_kb(run.child.pid)
                printed = len(run.lines()) - lines_before
            finally:
                run.stop()
        bound = (40 * len(script) + (16 << 20)) / 1024.0
        grown = peak - base
        ok = grown <= bound
        failures += not ok
        print(f"{name} ({len(script) / 1048576.0:.1f} MB) saved: refused in {taken:.2f} s, {printed} lines on "
              f"stderr, peak {grown / 1024.0:+.0f} MB over the running program (bound {bound / 1024.0:.0f} MB: "
              f"{'ok' if ok else 'OVER'}), {(after - base) / 1024.0:+.0f} MB a second later")
    # The frame time of the show with a screenful of errors up, against the same show without them.
    clean = ms_a_frame(run_dir, ("*PARTS {\n" + back2 + "}\n").encode())
    with_errors = ms_a_frame(run_dir, unregistered)
    print(f"frame time: {clean:.1f} ms a frame for Back2 alone, {with_errors:.1f} ms with 10^5 errors in the "
          f"script (300 frames each)")
    return 1 if failures else 0


def main():
    global VIDEO_DRIVER
    run_dir = os.path.abspath(sys.argv[1])
    if "--display" in sys.argv[2:]:
        VIDEO_DRIVER = "x11"
    if "--large" in sys.argv[2:]:
        return large_scripts(run_dir)
    count = 100
    if "--reloads" in sys.argv[2:]:
        count = int(sys.argv[sys.argv.index("--reloads") + 1])
    return reloads(run_dir, count)


if __name__ == "__main__":
    sys.exit(main())
