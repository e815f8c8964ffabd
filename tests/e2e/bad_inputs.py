#!/usr/bin/env python3
"""Bad inputs for the capture tool, one row a case: a file of the demo missing, damaged or replaced by a
directory must end in a clear message, with the right exit status and bounded memory.

Usage: bad_inputs.py RUN_DIR            check every case (exit 1 on the first that fails)
       bad_inputs.py RUN_DIR --table    print each case's exit status, first stderr line and peak memory
The damaged files are made from the good ones in a copy of the run directory, one copy a case.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

MUSIC = "Mona Vesper - Paper Kite - CD Version.mp3"
# Times that run the parts using each file: the pattern (bg.tga), the grid, the tubes (fxplug), the quills.
TIMES = ["1000", "2000", "3500", "6500"]


def write(name, data):
    os.remove(name)  # the copy may share the file with the run directory: never write through it
    with open(name, "wb") as f:
        f.write(data)


def truncate(name, size):
    with open(name, "rb") as f:
        data = f.read(size)
    write(name, data)


def link_or_copy(source, target):
    try:
        os.link(source, target)
    except OSError:
        shutil.copy2(source, target)


def replace_by_directory(name):
    os.remove(name)
    os.mkdir(name)


def replace_by_fifo(name):
    """Opening a FIFO for reading waits for a writer: the capture must refuse it, not wait."""
    os.remove(name)
    os.mkfifo(name)


def replace_by_loop(name):
    os.remove(name)
    os.symlink(name, name)


def tga_header(width, height, bits):
    header = bytearray(18)
    header[2] = 2
    header[12:14] = width.to_bytes(2, "little")
    header[14:16] = height.to_bytes(2, "little")
    header[16] = bits
    return bytes(header)


def negative_count_model(name):
    data = bytearray(open(name, "rb").read())
    data[16 + 4:16 + 8] = (-5).to_bytes(4, "little", signed=True)  # the stored vertex count
    write(name, data)


# name, damage (run in the copy), expected exit status, a fragment the stderr must hold, peak memory bound (MB)
CASES = [
    ("music missing", lambda: os.remove(MUSIC), 0, MUSIC + ": no such file", 250),
    ("music empty", lambda: truncate(MUSIC, 0), 0, MUSIC + ": the file is empty", 250),
    ("music damaged", lambda: write(MUSIC, b"ID3" + bytes(range(256)) * 64), 0, MUSIC + ": not an MPEG", 250),
    ("music a directory", lambda: replace_by_directory(MUSIC), 0, MUSIC + ": a directory", 250),
    ("script missing", lambda: os.remove("sync.nsk"), 1, "Cannot open file sync.nsk", 250),
    ("script a directory", lambda: replace_by_directory("sync.nsk"), 1, "Cannot open file sync.nsk", 250),
    ("script empty", lambda: truncate("sync.nsk", 0), 0, "defines no parts", 250),
    ("picture declaring 32767 x 16384", lambda: write("bg.tga", tga_header(32767, 16384, 32)), 0, "bg.tga", 250),
    ("picture a directory", lambda: replace_by_directory("bg.tga"), 0, "bg.tga", 250),
    ("fxplug.so truncated to 8 KiB", lambda: truncate("fxplug.so", 8192), 0, "fxplug.so", 250),
    ("vellum.so truncated to 8 KiB", lambda: truncate("vellum.so", 8192), 0, "vellum.so", 250),
    ("model missing", lambda: os.remove("gubbe.myformat"), 1, "Cannot open file gubbe.myformat", 250),
    ("model empty", lambda: truncate("gubbe.myformat", 0), 1, "gubbe.myformat", 250),
    ("model cut short", lambda: truncate("gubbe.myformat", 200), 1, "gubbe.myformat", 250),
    ("model with a negative count", lambda: negative_count_model("gubbe.myformat"), 1, "gubbe.myformat", 250),
    # Anything but a regular file is refused at once, with the reason.
    ("script a FIFO", lambda: replace_by_fifo("sync.nsk"), 1, "Cannot open file sync.nsk: not a regular file", 250),
    ("script a symlink loop", lambda: replace_by_loop("sync.nsk"), 1,
     "Cannot open file sync.nsk: too many levels of symbolic links", 250),
    ("music a FIFO", lambda: replace_by_fifo(MUSIC), 0, MUSIC + ": not a regular file", 250),
    ("music a symlink loop", lambda: replace_by_loop(MUSIC), 0, MUSIC + ": too many levels of symbolic links", 250),
    ("picture a FIFO", lambda: replace_by_fifo("bg.tga"), 0, "bg.tga: refused, not a regular file", 250),
    ("picture a symlink loop", lambda: replace_by_loop("bg.tga"), 0,
     "bg.tga: refused, too many levels of symbolic links", 250),
    ("model a FIFO", lambda: replace_by_fifo("gubbe.myformat"), 1,
     "Cannot open file gubbe.myformat: not a regular file", 250),
    ("model a symlink loop", lambda: replace_by_loop("gubbe.myformat"), 1,
     "Cannot open file gubbe.myformat: too many levels of symbolic links", 250),
    ("fxplug.so a FIFO", lambda: replace_by_fifo("fxplug.so"), 0, "fxplug.so cannot be opened: not a regular file", 250),
    ("fxplug.so a symlink loop", lambda: replace_by_loop("fxplug.so"), 0,
     "fxplug.so cannot be opened: too many levels of symbolic links", 250),
    ("vellum.so a FIFO", lambda: replace_by_fifo("vellum.so"), 0, "vellum.so cannot be opened: not a regular file", 250),
]

# A case still running after this long is taken to wait on something (a FIFO) and is ended.
CASE_SECONDS = 30


def run_case(run_dir, damage):
    """Runs the capture in a damaged copy; returns (exit status, stderr, peak RSS in MB, seconds)."""
    with tempfile.TemporaryDirectory(prefix="vellum-bad-") as work:
        demo = os.path.join(work, "demo")
        shutil.copytree(run_dir, demo, symlinks=True, copy_function=link_or_copy)
        cwd = os.getcwd()
        os.chdir(demo)
        try:
            damage()
        finally:
            os.chdir(cwd)
        args = ["./vellum_capture"]
        for t in TIMES:
            args += ["--time", t]
        os.mkdir(os.path.join(work, "frames"))
        args += ["--out", os.path.join(work, "frames")]
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        err_path = os.path.join(work, "stderr.txt")
        with open(err_path, "wb") as err:
            child = subprocess.Popen(args, cwd=demo, env=env, stdout=subprocess.DEVNULL, stderr=err)
            deadline = time.monotonic() + CASE_SECONDS
            while True:
                pid, status, usage = os.wait4(child.pid, os.WNOHANG)
                if pid:
                    break
                if time.monotonic() > deadline:
                    child.kill()
                    _, status, usage = os.wait4(child.pid, 0)
                    break
                time.sleep(0.05)
            child.returncode = os.waitstatus_to_exitcode(status)
        stderr = open(err_path, encoding="utf-8", errors="replace").read()
        if pid == 0:
            stderr = f"(still running after {CASE_SECONDS} s, ended)\n" + stderr
        return child.returncode, stderr, usage.ru_maxrss / 1024.0, usage.ru_utime + usage.ru_stime


def main():
    run_dir = os.path.abspath(sys.argv[1])
    table = "--table" in sys.argv[2:]
    failures = 0
    if table:
        print("| case | exit | first stderr line | peak MB |")
        print("|---|---|---|---|")
    for name, damage, want_exit, fragment, peak_bound in CASES:
        code, stderr, peak, _ = run_case(run_dir, damage)
        first = next((line for line in stderr.splitlines() if line.strip()), "")
        if table:
            print(f"| {name} | {code} | `{first}` | {peak:.0f} |")
            continue
        problems = []
        if code != want_exit:
            problems.append(f"exit {code}, wanted {want_exit}")
        if fragment not in stderr:
            problems.append(f"stderr lacks {fragment!r}")
        if peak > peak_bound:
            problems.append(f"peak memory {peak:.0f} MB over {peak_bound} MB")
        # Once per file or per part that uses it, not once per frame.
        if len([line for line in stderr.splitlines() if fragment in line]) > 6:
            problems.append("the message repeats")
        if problems:
            failures += 1
            print(f"FAIL {name}: {'; '.join(problems)}\n  stderr: {stderr.strip()[:600]}")
        else:
            print(f"ok   {name}: exit {code}, {peak:.0f} MB, {first}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
