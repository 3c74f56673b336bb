#!/usr/bin/env python3
"""How long after the wait window's 1.5-second pause the viewer's main window
shows, on a given catalogue: the test build of the viewer (qelmview-teste) runs
under its own Xvfb with its test driver, which reports "wait-shown", "main-shown" and
"main-activated" as they happen; the figure is the time from "wait-shown" to
each of the other two, less the pause.

    startup_bench.py CD_DIR CATALOGUE [--viewer QELMVIEW_TESTE] [--runs N]

CD_DIR is a built CD folder (build/cd; qelmview-teste is looked for in the same
build tree unless --viewer names it), CATALOGUE the catalogue file to show
(for example the one of "qelmcat sample DIR --scale 100"). Every run is bounded
in time and ends the viewer itself.
"""
import argparse
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PAUSE_MS = 1500
RUN_SECONDS = 120


def start_display():
    server = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    number = server.stdout.readline().decode().strip()
    if not number:
        server.kill()
        sys.exit("startup_bench: Xvfb gave no display number")
    return server, ":" + number


def one_run(viewer_program, cd_dir, catalogue, display):
    root = tempfile.mkdtemp(prefix="qelm-startup-")
    try:
        os.makedirs(os.path.join(root, "system"))
        shutil.copyfile(catalogue, os.path.join(root, "system", "dbqelmcd.swd"))
        env = dict(os.environ, DISPLAY=display, QELM_ROOT=root, QELM_UNATTENDED="1",
                   QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu", QTWEBENGINE_DISABLE_SANDBOX="1")
        env.pop("QT_QPA_PLATFORM", None)
        # The viewer creates its support class through the registry, as after the preloader's run
        # (the CD carries the registration tool as "rgsvr.swd").
        subprocess.run([os.path.join(cd_dir, "rgsvr.swd"), "/s", os.path.join(cd_dir, "halvik.so")], env=env,
                       check=True, timeout=60)
        viewer = subprocess.Popen([viewer_program, "--app-dir", cd_dir], env=env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        seen = {}
        deadline = time.monotonic() + RUN_SECONDS
        buffer = b""
        try:
            while time.monotonic() < deadline and "main-activated" not in seen:
                ready, _, _ = select.select([viewer.stdout], [], [], 1.0)
                if not ready:
                    if viewer.poll() is not None:
                        break
                    continue
                chunk = os.read(viewer.stdout.fileno(), 65536)
                if not chunk:
                    break
                now = time.monotonic()
                buffer += chunk
                while b"\n" in buffer:
                    line, buffer = buffer.split(b"\n", 1)
                    text = line.decode(errors="replace")
                    if not text.startswith("qelmview-test: "):
                        continue
                    event = text[len("qelmview-test: "):].split(" ", 1)[0]
                    seen.setdefault(event, now)
                    # The intro hands over at once: its skip button.
                    if event == "intro-loaded":
                        viewer.stdin.write(b"skip\n")
                        viewer.stdin.flush()
        finally:
            try:
                viewer.stdin.write(b"quit\n")
                viewer.stdin.flush()
                viewer.wait(timeout=10)
            except Exception:
                viewer.kill()
                viewer.wait()
        if "wait-shown" not in seen or "main-shown" not in seen:
            sys.exit("startup_bench: the viewer did not show its main window (events: %s)" % sorted(seen))
        shown = (seen["main-shown"] - seen["wait-shown"]) * 1000 - PAUSE_MS
        activated = (seen.get("main-activated", seen["main-shown"]) - seen["wait-shown"]) * 1000 - PAUSE_MS
        return shown, activated
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("cd_dir")
    parser.add_argument("catalogue")
    parser.add_argument("--viewer", help="the viewer's test build (default: qelmview-teste beside CD_DIR's build)")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    args.cd_dir = os.path.abspath(args.cd_dir)
    viewer_program = args.viewer or os.path.join(os.path.dirname(args.cd_dir), "tests", "viewer", "driver",
                                                 "qelmview-teste")
    if not os.access(viewer_program, os.X_OK):
        sys.exit("startup_bench: no test build of the viewer at " + viewer_program + " (build qelmview-teste)")
    server, display = start_display()
    try:
        results = [one_run(viewer_program, args.cd_dir, args.catalogue, display)
                   for _ in range(max(1, min(args.runs, 20)))]
    finally:
        server.kill()
        server.wait()
    for name, values in (("main-shown", [r[0] for r in results]), ("main-activated", [r[1] for r in results])):
        print("%-15s after the pause: median %7.0f ms, min %7.0f ms, max %7.0f ms (goal 300 ms)" %
              (name, statistics.median(values), min(values), max(values)))


if __name__ == "__main__":
    main()
