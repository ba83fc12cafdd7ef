#!/usr/bin/env python3
"""Frame times of the browser build against the desktop build's, measured in the same run.

Headless chromium with its software GL (SwiftShader) plays level 1 (the start tap and three
swipes of docs/examples/win_window.json, seed 5) on a 540 x 960 page that records its frame
times (?frametimes=1); the game frames from 0.3 to 7 game seconds are counted, as render_bench's
level 1 frame is. Then build/release/bench/render_bench draws the same level on Xvfb's software GL.
Prints the page's median and p99 of the time between animation frames (the browser draws as fast
as it can: no vsync, no frame-rate limit) and of the work in each frame (the game's frames and
its draw calls, before the browser rasterises them), and the desktop figures beside them as ratios;
when the first frame showed after the page was opened; and the heap allocations of each run's
steady frames (from a second after the start tap, as duel_bench counts them, their picture meeting
nothing new, as render_bench counts them), failing when one allocates.

  bench/web_frame_bench.py [--build build/web] [--render-bench build/release/bench/render_bench] [--runs 3]

Run it by hand: the machine is shared, so each figure is the median of --runs page runs."""
import argparse
import functools
import http.server
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # importing the browser test leaves no cache in the tree
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, '..'))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'web'))
sys.path.insert(0, os.path.join(ROOT, 'web'))
import browser_test  # noqa: E402  (its DevTools client and page helpers)
import serve  # noqa: E402

SIZE = (540, 960)
# Game frames of render_bench's level 1 figure: from 0.3 to 7 game seconds at 60 frames a second.
FIRST_FRAME, LAST_FRAME = 18, 420
# Steady play, as duel_bench counts it: the frames from a second after the start tap (at 0.3 s).
STEADY_FRAME = 78


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * share))]


class PageRun:
    """One page playing level 1: the (interval, work) pairs of its counted animation frames, the
    heap allocations of each steady one (its game frames all from STEADY_FRAME on, its picture
    meeting nothing new) and of those that met something new, each with the game frames run by
    its end, and when its first frame showed (ms after the page was opened)."""

    def __init__(self, browser):
        session = browser_test.open_page(browser, 'seed=5&script=scripts/win_window.json&frametimes=1', SIZE, 1)
        browser_test.wait_for(browser, session, f'game frame {LAST_FRAME}',
                              lambda: (browser_test.evaluate(browser, session, 'Module.framesRun || 0') or 0) >= LAST_FRAME, 180)
        times = browser_test.evaluate(browser, session, 'Module.frameTimes') or []
        self.first_frame = browser_test.evaluate(browser, session, 'window.cardduelFirstFrame') or 0.0
        browser.call('Page.navigate', session, url='about:blank')
        self.frames = [(interval, work) for interval, work, frames, _, _ in times if FIRST_FRAME <= frames <= LAST_FRAME]
        # As render_bench counts them, a frame whose picture met something new is not a steady one.
        played = [(frames, allocations, first_uses) for (_, _, before, _, _), (_, _, frames, allocations, first_uses)
                  in zip(times, times[1:]) if before >= STEADY_FRAME and frames <= LAST_FRAME]
        self.steady = [(frames, allocations) for frames, allocations, first_uses in played if first_uses == 0]
        self.meeting = [(frames, allocations) for frames, allocations, first_uses in played if first_uses > 0]
        if any(allocations < 0 for _, allocations in self.steady):
            raise RuntimeError('the page counts no allocations')

    def steady_allocations(self):
        return sum(allocations for _, allocations in self.steady)

    def allocating(self):
        """The game frames (by the end of their animation frame) and the allocations of the
        steady animation frames that allocated."""
        return [(frames, allocations) for frames, allocations in self.steady if allocations > 0]


def desktop_figures(render_bench):
    run = subprocess.run([render_bench, '--benchmark_filter=BM_GameFrame'], capture_output=True, text=True, timeout=600)
    match = re.search(r'level 1 frame at 540 x 960: median ([\d.]+) ms, p99 ([\d.]+) ms', run.stdout)
    if run.returncode != 0 or not match:
        raise RuntimeError(f'render_bench gave no level 1 figure ({run.returncode}): {run.stderr.strip()[-400:]}')
    return float(match.group(1)), float(match.group(2))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--build', default=os.path.join(ROOT, 'build', 'web'))
    parser.add_argument('--render-bench', default=os.path.join(ROOT, 'build', 'release', 'bench', 'render_bench'))
    parser.add_argument('--runs', type=int, default=3)
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    if not os.path.isfile(os.path.join(build, 'cardduel.wasm')):
        print(f'web_frame_bench: no browser build in {build} (cmake --preset web && cmake --build --preset web)', file=sys.stderr)
        return 1
    if not os.path.isfile(options.render_bench):
        print(f'web_frame_bench: no {options.render_bench} (cmake --build --preset release --target render_bench)', file=sys.stderr)
        return 1
    executable = shutil.which('chromium') or shutil.which('chromium-browser')
    if not executable:
        print('web_frame_bench: chromium is not installed (scripts/bootstrap web installs it)', file=sys.stderr)
        return 1

    serve.Handler.scripts = os.path.join(ROOT, 'docs', 'examples')
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(serve.Handler, directory=build))
    server.quiet = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    profile = tempfile.mkdtemp(prefix='cardduel-bench-')
    # Frames as fast as the browser can draw them, so the interval is the frame's whole cost.
    browser = browser_test.Browser(executable, profile, SIZE, ('--disable-gpu-vsync', '--disable-frame-rate-limit'))
    browser.site = f'http://127.0.0.1:{server.server_address[1]}'
    figures = []
    runs = []
    try:
        for _ in range(options.runs):
            run = PageRun(browser)
            if not run.frames or not run.steady:
                raise RuntimeError('the page recorded no frame times')
            intervals, works = [f[0] for f in run.frames], [f[1] for f in run.frames]
            figures.append((statistics.median(intervals), percentile(intervals, 0.99),
                            statistics.median(works), percentile(works, 0.99), len(run.frames)))
            runs.append(run)
            time.sleep(0.5)
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    desktop_median, desktop_p99 = desktop_figures(options.render_bench)

    def middle(index):
        return statistics.median(f[index] for f in figures)
    print(f'level 1 at 540 x 960, median of {options.runs} page runs ({int(middle(4))} animation frames each):')
    print(f'  page, between frames: median {middle(0):.2f} ms, p99 {middle(1):.2f} ms'
          f'  ({middle(0) / desktop_median:.1f}x, {middle(1) / desktop_p99:.1f}x the desktop)')
    print(f'  page, work per frame: median {middle(2):.2f} ms, p99 {middle(3):.2f} ms'
          f'  ({middle(2) / desktop_median:.1f}x, {middle(3) / desktop_p99:.1f}x the desktop)')
    print(f'  desktop (render_bench, Xvfb): median {desktop_median:.2f} ms, p99 {desktop_p99:.2f} ms')
    print(f'  first frame shown: median {statistics.median(r.first_frame for r in runs):.0f} ms after the page was opened'
          f' (goal 3000 ms)')
    allocated = False
    for number, run in enumerate(runs, 1):
        allocating = run.allocating()
        print(f'  page run {number}: {run.steady_allocations()} heap allocations in {len(run.steady)} steady animation frames'
              f' (game frames {STEADY_FRAME} to {LAST_FRAME}; goal 0)')
        met = sum(allocations for _, allocations in run.meeting)
        print(f'    and {met} in the {len(run.meeting)} frames whose picture met something new (not steady)')
        if allocating:
            allocated = True
            shown = ', '.join(f'{allocations} by game frame {frames}' for frames, allocations in allocating[:12])
            print(f'    allocating frames: {shown}{" …" if len(allocating) > 12 else ""}')
    if allocated:
        print('web_frame_bench: a steady frame of the page allocated on the heap', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
