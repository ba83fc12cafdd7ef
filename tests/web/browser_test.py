#!/usr/bin/env python3
"""The browser build in a real browser: headless chromium, driven over its DevTools protocol
(on a pipe), loads the page from a local server and must show the game's first frame, drawn at
the device's pixel ratio; a start tap and an upward swipe, dispatched as touch events, must throw
the player's card, read from the trace lines the page writes to the console (?trace=1). Then the
page plays the duel example as a script (?script=) and must write, frame for frame, the trace
lines `cardduel headless` writes for it on the same screen; posts from the page (a script's
post steps) must get their answers; the page's safe-area insets must be the game's; the throw
must vibrate (navigator.vibrate, recorded); the coins of a scripted win must survive a reload, and
a damaged save must be moved aside with play starting again from 0 coins; and the page's picture
of a fixed frame must match the window's.

  tests/web/browser_test.py [--build build/web] [--screenshot FILE] [--pictures PREFIX]

Exit status 0 when the page passed, 1 when it failed, 77 (skipped) when there is no browser build
to test because the browser build's libraries cannot be built on this machine."""
import argparse
import base64
import functools
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'web'))
import serve  # noqa: E402  (the project's own server, for the same types and files)

SKIPPED = 77


class Browser:
    """Chromium with --remote-debugging-pipe: requests go to its fd 3, answers and events come
    from its fd 4, each message JSON followed by a NUL byte."""

    def __init__(self, executable, profile, size, extra_flags=()):
        to_browser_read, self._to_browser = os.pipe()
        self._from_browser, from_browser_write = os.pipe()
        flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync',
                 # WebGL 2 on the CPU: headless chromium without a GPU draws through SwiftShader.
                 '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
                 f'--user-data-dir={profile}', f'--window-size={size[0]},{size[1]}',
                 '--remote-debugging-pipe', *extra_flags, 'about:blank']
        if os.geteuid() == 0:
            flags.insert(0, '--no-sandbox')  # chromium refuses to run as root with its sandbox
        def pass_pipes():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)
        self.process = subprocess.Popen([executable] + flags, preexec_fn=pass_pipes, pass_fds=(3, 4),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._next_id = 0
        self._buffer = b''
        self.events = []

    def _read_message(self):
        while b'\0' not in self._buffer:
            chunk = os.read(self._from_browser, 1 << 16)
            if not chunk:
                raise RuntimeError('the browser closed its DevTools pipe')
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b'\0', 1)
        return json.loads(message)

    def call(self, method, session=None, **params):
        self._next_id += 1
        request = {'id': self._next_id, 'method': method, 'params': params}
        if session:
            request['sessionId'] = session
        os.write(self._to_browser, json.dumps(request).encode() + b'\0')
        while True:
            message = self._read_message()
            if message.get('id') == self._next_id:
                if 'error' in message:
                    raise RuntimeError(f"{method}: {message['error'].get('message')}")
                return message.get('result', {})
            self.events.append(message)

    def pump(self, seconds):
        """Reads events for a while (the browser sends them as they happen)."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.call('Browser.getVersion')
            time.sleep(0.05)

    def close(self):
        try:
            self.call('Browser.close')
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def console_lines(browser, session):
    lines = []
    for event in browser.events:
        if event.get('sessionId') != session or event.get('method') != 'Runtime.consoleAPICalled':
            continue
        for arg in event['params'].get('args', []):
            if arg.get('type') == 'string':
                lines.append(arg['value'])
    return lines


def trace_records(lines):
    records = []
    for line in lines:
        try:
            record = json.loads(line)
        except ValueError:
            continue
        if isinstance(record, dict) and 'kind' in record:
            records.append(record)
    return records


def evaluate(browser, session, expression):
    result = browser.call('Runtime.evaluate', session, expression=expression, returnByValue=True)
    return result.get('result', {}).get('value')


def wait_for(browser, session, what, test, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if test():
            return True
        browser.pump(0.25)
    raise AssertionError(f'{what} within {seconds} s; console: ' +
                         ' | '.join(console_lines(browser, session)[-8:]))


def touch(browser, session, kind, x, y):
    points = [] if kind == 'touchEnd' else [{'x': x, 'y': y, 'id': 1}]
    browser.call('Input.dispatchTouchEvent', session, type=kind, touchPoints=points)


class TestHandler(serve.Handler):
    """The game's files, plus what the network check needs: a script of posts to this server, an
    answer that echoes the request, and one that refuses it."""

    def do_GET(self):
        if self.path == '/scripts/safe.json':
            return self.answer(200, 'application/json', json.dumps(SAFE_AREA_SCRIPT))
        if self.path != '/scripts/posts.json':
            return super().do_GET()
        host, port = self.server.server_address[:2]
        steps = [{'at': 0.1, 'post': {'url': f'http://{host}:{port}/echo', 'body': 'ping',
                                      'headers': {'X-Card': 'ace'}}},
                 {'at': 0.2, 'post': {'url': f'http://{host}:{port}/refused', 'body': 'no'}},
                 {'at': 0.3, 'post': {'url': 'http://127.0.0.1:1/closed', 'body': 'none'}}]
        self.answer(200, 'application/json', json.dumps(steps))

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0))).decode()
        if self.path == '/echo':
            self.answer(200, 'text/plain', f"{body} {self.headers.get('X-Card')} {self.headers.get('Content-Type')}")
        else:
            self.answer(404, 'text/plain', 'nothing here')

    def answer(self, status, kind, text):
        data = text.encode()
        self.send_response(status)
        self.send_header('Content-Type', kind)
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)


def check_posts(browser):
    """Posts from the page go through the browser's fetch: the answer's text and status, and a
    refusal and a server that is not there as errors, reach the game as the headless program traces them."""
    session = open_page(browser, 'trace=1&script=scripts/posts.json', (540, 960), 1)
    wait_for(browser, session, 'three net.response trace lines',
             lambda: sum(r['kind'] == 'net.response' for r in trace_records(console_lines(browser, session))) >= 3, 60)
    answers = [{k: r[k] for k in ('status', 'error', 'text')}
               for r in trace_records(console_lines(browser, session)) if r['kind'] == 'net.response']
    expected = [{'status': 200, 'error': '', 'text': 'ping ace text/plain; charset=utf-8'},
                {'status': 404, 'error': 'HTTP status 404', 'text': 'nothing here'},
                {'status': 0, 'error': 'the browser could not reach http://127.0.0.1:1/closed', 'text': ''}]
    if answers != expected:
        raise AssertionError(f'the answers to the page\'s posts were traced as {answers}, not {expected}')
    print('browser_test: posts from the page got their answers and their refusals')


# A tap on the level label, which the interface lays out inside the safe area.
SAFE_AREA_SCRIPT = [{'at': 0.5, 'tap': '#levelLabel'}]


def check_safe_area(browser, headless):
    """The page's safe-area insets are the game's safe area from the first frame: a scripted tap
    on the level label lands where a headless run with that safe rectangle puts it."""
    size = (540, 960)
    session = open_page(browser, 'trace=1&script=scripts/safe.json', size, 1, insets={'top': 120, 'bottom': 0, 'left': 0, 'right': 0})
    def tap():
        return [r['position'] for r in trace_records(console_lines(browser, session))
                if r['kind'] == 'input' and r.get('event') == 'fingerDown']
    wait_for(browser, session, 'the scripted tap on the level label', tap, 60)
    with tempfile.NamedTemporaryFile('w', suffix='.json', delete=False) as script:
        json.dump(SAFE_AREA_SCRIPT, script)
    try:
        def headless_tap(*extra):
            run = subprocess.run([headless, 'headless', '--script', script.name, '--frames', '60',
                                  '--screen', f'{size[0]}x{size[1]}', *extra],
                                 cwd=ROOT, capture_output=True, text=True, timeout=120)
            return [r['position'] for r in trace_records(run.stdout.splitlines())
                    if r['kind'] == 'input' and r.get('event') == 'fingerDown']
        expected = headless_tap('--safe-area', f'0,0,{size[0]},{size[1] - 120}')
        whole = headless_tap()
    finally:
        os.unlink(script.name)
    if tap() != expected or expected == whole:
        raise AssertionError(f'with a 120 px top inset the tap on the level label came at {tap()}, '
                             f'not {expected} (the whole screen puts it at {whole})')
    print('browser_test: the page\'s safe-area insets were the game\'s safe area')


def open_page(browser, query, size, scale, insets=None):
    # A context of its own each time: a fresh IndexedDB, so each page starts on an empty save.
    context = browser.call('Target.createBrowserContext')['browserContextId']
    target = browser.call('Target.createTarget', url='about:blank', browserContextId=context)['targetId']
    session = browser.call('Target.attachToTarget', targetId=target, flatten=True)['sessionId']
    browser.call('Runtime.enable', session)
    browser.call('Page.enable', session)
    browser.call('Emulation.setDeviceMetricsOverride', session, width=size[0], height=size[1],
                 deviceScaleFactor=scale, mobile=True)
    browser.call('Emulation.setTouchEmulationEnabled', session, enabled=True, maxTouchPoints=5)
    if insets:
        browser.call('Emulation.setSafeAreaInsetsOverride', session, insets=insets)
    browser.call('Page.navigate', session, url=f'{browser.site}/index.html?{query}')
    return session


def check_scripted_run(browser, headless, size):
    """The duel example played by the page as a script gives the trace lines a headless run of
    it on the same screen gives, frame for frame (the run.start line aside: it names the run's
    length only headless has)."""
    script = os.path.join(ROOT, 'docs', 'examples', 'duel.json')
    seconds = 4
    session = open_page(browser, 'trace=1&seed=5&script=scripts/duel.json', size, 1)
    frames = seconds * 60
    wait_for(browser, session, f'{frames} frames of the scripted run',
             lambda: any(r.get('frame', 0) > frames for r in trace_records(console_lines(browser, session))), 120)
    # Frames before the last: the headless run takes its scenes down in its last one.
    page = [r for r in trace_records(console_lines(browser, session)) if r['frame'] < frames and r['kind'] != 'run.start']
    native = subprocess.run([headless, 'headless', '--script', script, '--seed', '5', '--frames', str(frames),
                             '--screen', f'{size[0]}x{size[1]}'],
                            cwd=ROOT, capture_output=True, text=True, timeout=120)
    expected = [r for r in trace_records(native.stdout.splitlines()) if r['frame'] < frames and r['kind'] != 'run.start']
    for index, (got, want) in enumerate(zip(page, expected)):
        if got != want:
            raise AssertionError(f'the page\'s trace line {index + 2} differs from the headless run\'s:\n'
                                 f'  page:     {json.dumps(got)}\n  headless: {json.dumps(want)}')
    if len(page) != len(expected):
        raise AssertionError(f'the page wrote {len(page)} trace lines before frame {frames}, the headless run {len(expected)}')
    print(f'browser_test: the scripted run wrote the same {len(page)} trace lines as cardduel headless')


def reload_page(browser, session):
    browser.events.clear()
    browser.call('Page.reload', session)
    wait_for(browser, session, 'the page reloaded',
             lambda: any(e.get('method') == 'Page.loadEventFired' for e in browser.events), 60)


def wait_until_saved(browser, session):
    browser.pump(0.5)  # a frame notices the changed save and starts its copy
    wait_for(browser, session, 'the save copied to IndexedDB', lambda: evaluate(browser, session, '!Module.saveSyncing'), 10)


def won_balance(browser, session, what):
    """Waits for the scripted level 1 win and gives the balance its reward was stored as."""
    def balances():
        return [r['value'] for r in trace_records(console_lines(browser, session))
                if r['kind'] == 'store.set' and r.get('key') == 'currency']
    wait_for(browser, session, f'the coins of the scripted win {what}', balances, 60)
    return balances()[-1]


def check_kept_save(browser):
    """The save in IndexedDB outlives a reload: a second scripted win adds its coins to the
    first's. A save that is not a readable store is moved aside (save.db.corrupt-<time>) with a
    warning on the console, and play starts again from 0 coins."""
    session = open_page(browser, 'trace=1&seed=5&script=scripts/win_window.json', (540, 960), 1)
    first = won_balance(browser, session, 'on an empty save')
    wait_until_saved(browser, session)
    reload_page(browser, session)
    second = won_balance(browser, session, 'after a reload')
    if first <= 0 or second != 2 * first:
        raise AssertionError(f'a win on an empty save stored {first} coins, the same win after a reload {second}, '
                             f'not {2 * first}: the coins did not survive the reload')
    wait_until_saved(browser, session)
    # Garbage in place of the store, copied to IndexedDB before the page goes.
    evaluate(browser, session, 'window.garbageKept = false, FS.writeFile("/save/save.db", "not a save ".repeat(400)), '
                               'FS.syncfs(false, () => { window.garbageKept = true; }), 0')
    wait_for(browser, session, 'the garbage copied to IndexedDB', lambda: evaluate(browser, session, 'window.garbageKept'), 10)
    reload_page(browser, session)
    fresh = won_balance(browser, session, 'after the save was damaged')
    files = evaluate(browser, session, 'FS.readdir("/save")') or []
    aside = [name for name in files if re.fullmatch(r'save\.db\.corrupt-\d{8}T\d{6}Z', name)]
    warned = [line for line in console_lines(browser, session) if 'unreadable' in line and 'save.db.corrupt-' in line]
    if len(aside) != 1 or not warned:
        raise AssertionError(f'the damaged save was not moved aside with a warning: files {files}, warnings {warned}')
    if fresh != first:
        raise AssertionError(f'after the damaged save the win stored {fresh} coins, not {first} (from 0)')
    kept = evaluate(browser, session, f'FS.readFile("/save/{aside[0]}", {{encoding: "utf8"}}).startsWith("not a save")')
    if not kept:
        raise AssertionError(f'{aside[0]} does not hold the damaged save')
    print(f'browser_test: the coins ({first}, then {second}) survived a reload; a damaged save went to {aside[0]} and play began at 0 coins')


def read_png(data):
    """The pixels of an 8-bit, non-interlaced RGB or RGBA PNG as (width, height, rows of RGB bytes)."""
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('not a PNG')
    offset, chunks, header = 8, [], None
    while offset < len(data):
        length = int.from_bytes(data[offset:offset + 4], 'big')
        kind, body = data[offset + 4:offset + 8], data[offset + 8:offset + 8 + length]
        offset += 12 + length
        if kind == b'IHDR':
            header = body
        elif kind == b'IDAT':
            chunks.append(body)
    width, height = int.from_bytes(header[0:4], 'big'), int.from_bytes(header[4:8], 'big')
    depth, color, interlace = header[8], header[9], header[12]
    if depth != 8 or color not in (2, 6) or interlace:
        raise ValueError(f'a PNG of depth {depth}, colour type {color}, interlace {interlace} is not read here')
    channels = 3 if color == 2 else 4
    raw = zlib.decompress(b''.join(chunks))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, row = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                guess = left + up - corner
                a, b, c = abs(guess - left), abs(guess - up), abs(guess - corner)
                row[i] = (row[i] + (left if a <= b and a <= c else up if b <= c else corner)) & 255
        previous = row
        rows.append(bytes(row) if channels == 3 else bytes(v for j, v in enumerate(row) if j % 4 != 3))
    return width, height, rows


# The window's picture and the page's of one frame may differ by a few values per channel (two
# software rasterisers, each with its own rounding and edge rules): this share of pixels must be
# within this much in every channel.
PICTURE_SHARE = 0.99
PICTURE_CHANNEL = 16


def picture_agreement(a, b):
    """The share of pixels of two same-sized pictures within PICTURE_CHANNEL in every channel."""
    near = total = 0
    for row_a, row_b in zip(a[2], b[2]):
        for x in range(0, len(row_a), 3):
            total += 1
            if (abs(row_a[x] - row_b[x]) <= PICTURE_CHANNEL and abs(row_a[x + 1] - row_b[x + 1]) <= PICTURE_CHANNEL
                    and abs(row_a[x + 2] - row_b[x + 2]) <= PICTURE_CHANNEL):
                near += 1
    return near / total


def check_window_picture(browser, native, keep):
    """The page's picture of a frame of the duel example is the window's picture of it (`cardduel
    play --screenshot`, on a virtual display when there is none): the same size, and nearly all
    pixels within a few values, as the two rasterisers round differently."""
    frames, size = 80, (540, 960)
    script = os.path.join(ROOT, 'docs', 'examples', 'duel.json')
    with tempfile.TemporaryDirectory(prefix='cardduel-picture-') as folder:
        window_png = os.path.join(folder, 'window.png')
        command = [native, 'play', '--screenshot', window_png, '--frames', str(frames), '--script', script, '--seed', '5']
        if not os.environ.get('DISPLAY'):
            if not shutil.which('xvfb-run'):
                print('browser_test: no display and no xvfb-run: the window picture check is left out')
                return
            command = ['xvfb-run', '-a'] + command
        made = subprocess.run(command, cwd=ROOT, capture_output=True, text=True, timeout=180)
        if made.returncode != 0 or not os.path.isfile(window_png):
            raise AssertionError(f'the window\'s screenshot failed ({made.returncode}): {made.stderr.strip()}')
        with open(window_png, 'rb') as png:
            window = read_png(png.read())
        session = open_page(browser, f'seed=5&script=scripts/duel.json&frames={frames}', size, 1)
        wait_for(browser, session, f'the page stopped at frame {frames}',
                 lambda: evaluate(browser, session, 'Module.framesRun || 0') == frames, 120)
        browser.pump(0.5)  # a few more drawings of the stopped frame
        page_data = base64.b64decode(browser.call('Page.captureScreenshot', session, format='png')['data'])
        if keep:
            shutil.copy(window_png, keep + '.window.png')
            with open(keep + '.page.png', 'wb') as out:
                out.write(page_data)
    page = read_png(page_data)
    if page[:2] != window[:2]:
        raise AssertionError(f'the page\'s picture is {page[0]}x{page[1]}, the window\'s {window[0]}x{window[1]}')
    share = picture_agreement(page, window)
    if share < PICTURE_SHARE:
        raise AssertionError(f'frame {frames}: only {share:.2%} of the page\'s pixels are within {PICTURE_CHANNEL} '
                             f'of the window\'s, not {PICTURE_SHARE:.0%}')
    print(f'browser_test: frame {frames} of the duel example: {share:.2%} of the page\'s pixels within '
          f'{PICTURE_CHANNEL} per channel of the window\'s (at least {PICTURE_SHARE:.0%} needed)')


canvas_size = '[document.getElementById("canvas").width, document.getElementById("canvas").height]'


def run(build, screenshot, size, scale, headless, pictures=None):
    executable = shutil.which('chromium') or shutil.which('chromium-browser')
    if not executable:
        print('browser_test: chromium is not installed (scripts/bootstrap web installs it)', file=sys.stderr)
        return 1
    serve.Handler.scripts = os.path.join(ROOT, 'docs', 'examples')
    handler = functools.partial(TestHandler, directory=build)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    server.quiet = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    profile = tempfile.mkdtemp(prefix='cardduel-browser-')
    browser = Browser(executable, profile, size)
    browser.site = f'http://127.0.0.1:{server.server_address[1]}'
    try:
        started = time.monotonic()
        session = open_page(browser, 'trace=1&seed=5', size, scale)

        problem = 'document.getElementById("problem")'
        wait_for(browser, session, 'the first game frame',
                 lambda: evaluate(browser, session, f'!!window.cardduelFirstFrame || !{problem}.hidden'), 120)
        shown = evaluate(browser, session, f'{problem}.hidden ? "" : {problem}.textContent')
        if shown:
            errors = [e['params']['exceptionDetails'] for e in browser.events
                      if e.get('method') == 'Runtime.exceptionThrown']
            details = [d.get('exception', {}).get('description', d.get('text', '')) for d in errors]
            raise AssertionError(f'the page shows a problem: {shown}\n' + '\n'.join(details) + '\nconsole: ' +
                                 '\n'.join(console_lines(browser, session)[-20:]))
        first_frame = evaluate(browser, session, 'window.cardduelFirstFrame')
        drawn = evaluate(browser, session, canvas_size)
        expected = [round(size[0] * scale), round(size[1] * scale)]
        if drawn != expected:
            raise AssertionError(f'the canvas draws {drawn} pixels, not the page at its pixel ratio {expected}')
        print(f'browser_test: first frame {first_frame / 1000:.2f} s after navigation started '
              f'({time.monotonic() - started:.2f} s here)')
        records = trace_records(console_lines(browser, session))
        if not any(r['kind'] == 'run.start' for r in records):
            raise AssertionError('no run.start trace line on the console')

        # The throw's haptic must reach navigator.vibrate, recorded here.
        evaluate(browser, session, 'window.vibrations = [], navigator.vibrate = (ms) => (vibrations.push(ms), true), 0')
        browser.pump(1.0)
        # The start tap in the middle of the screen, then a swipe up from the bottom.
        width, height = size
        # (Quick, as a tap is: a finger held still for long is a swipe of its own.)
        touch(browser, session, 'touchStart', width / 2, height / 2)
        touch(browser, session, 'touchEnd', width / 2, height / 2)
        browser.pump(1.0)
        x = width / 2
        touch(browser, session, 'touchStart', x, height * 0.92)
        for step in range(1, 7):
            browser.pump(0.03)
            touch(browser, session, 'touchMove', x, height * (0.92 - 0.06 * step))
        touch(browser, session, 'touchEnd', x, height * 0.56)
        def thrown_by_the_swipe():
            records = trace_records(console_lines(browser, session))
            ups = [r['frame'] for r in records if r['kind'] == 'input' and r.get('event') == 'fingerUp']
            return len(ups) >= 2 and any(r['kind'] == 'card.throw' and r.get('owner') == 'Player' and r['frame'] > ups[1]
                                         for r in records)
        wait_for(browser, session, "the player's card thrown after the swipe (a card.throw trace line of owner Player)",
                 thrown_by_the_swipe, 20)
        wait_for(browser, session, 'a vibration for the throw',
                 lambda: any(ms > 0 for ms in evaluate(browser, session, 'vibrations') or []), 5)
        browser.pump(0.5)
        if screenshot:
            picture = browser.call('Page.captureScreenshot', session, format='png')['data']
            with open(screenshot, 'wb') as out:
                out.write(base64.b64decode(picture))
        print('browser_test: the page loaded, drew its first frame and threw the card on a swipe, with a vibration')

        # A rotation: the canvas follows the page.
        browser.call('Emulation.setDeviceMetricsOverride', session, width=size[1], height=size[0],
                     deviceScaleFactor=scale, mobile=True)
        rotated = [round(size[1] * scale), round(size[0] * scale)]
        wait_for(browser, session, f'the canvas at {rotated} after a rotation',
                 lambda: evaluate(browser, session, canvas_size) == rotated, 10)

        # Leaving the page pauses the game; the next touch resumes it without reaching the game.
        def finger_downs():
            return sum(r['kind'] == 'input' and r.get('event') == 'fingerDown'
                       for r in trace_records(console_lines(browser, session)))
        evaluate(browser, session, 'window.dispatchEvent(new FocusEvent("blur")), 0')
        browser.pump(0.3)
        before = finger_downs()
        for _ in range(2):
            touch(browser, session, 'touchStart', size[1] / 2, size[0] / 2)
            touch(browser, session, 'touchEnd', size[1] / 2, size[0] / 2)
            browser.pump(0.3)
        if finger_downs() != before + 1:
            raise AssertionError(f'after the page lost focus, two touches reached the game as {finger_downs() - before} '
                                 'fingers, not 1 (the first resumes the paused game)')

        # The save folder goes to IndexedDB once it changes and comes back on the next visit.
        evaluate(browser, session, 'FS.writeFile("/save/visited", "yes"), 0')
        browser.pump(0.5)  # a frame notices the change and starts the copy
        wait_for(browser, session, 'the save folder copied to IndexedDB',
                 lambda: evaluate(browser, session, '!Module.saveSyncing'), 10)
        browser.events.clear()
        browser.call('Page.reload', session)
        wait_for(browser, session, 'the page reloaded',
                 lambda: any(e.get('method') == 'Page.loadEventFired' for e in browser.events), 60)
        wait_for(browser, session, 'the first frame after a reload',
                 lambda: evaluate(browser, session, '!!window.cardduelFirstFrame'), 60)
        files = evaluate(browser, session, 'FS.readdir("/save")') or []
        if 'visited' not in files:
            raise AssertionError(f'the save folder did not come back from IndexedDB after a reload: {files}')
        print('browser_test: the canvas followed a rotation, a touch resumed the paused page, the save folder outlived a reload')
        check_posts(browser)
        check_kept_save(browser)
        if headless:
            check_safe_area(browser, headless)
            check_scripted_run(browser, headless, (540, 960))
            check_window_picture(browser, headless, pictures)
        return 0
    except AssertionError as failure:
        print(f'browser_test: FAILED: {failure}', file=sys.stderr)
        return 1
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--build', default=os.path.join(ROOT, 'build', 'web'))
    parser.add_argument('--screenshot', help='also write a PNG of the page after the throw')
    parser.add_argument('--size', default='540x960', help='the page size in CSS pixels (default 540x960)')
    parser.add_argument('--headless', default=os.path.join(ROOT, 'build', 'release', 'cardduel'),
                        help='the native program whose headless trace a scripted page run must match '
                             '(default build/release/cardduel; "" for none)')
    parser.add_argument('--pictures', help='also keep the compared frame as PREFIX.window.png and PREFIX.page.png')
    parser.add_argument('--scale', type=float, default=1.0, help="the device's pixel ratio (default 1)")
    options = parser.parse_args()
    size = tuple(int(v) for v in options.size.split('x'))
    build = os.path.abspath(options.build)
    if not os.path.isfile(os.path.join(build, 'cardduel.wasm')):
        print(f'browser_test: no browser build in {build}', file=sys.stderr)
        return SKIPPED
    headless = options.headless if options.headless and os.path.isfile(options.headless) else None
    return run(build, options.screenshot, size, options.scale, headless, options.pictures)


if __name__ == '__main__':
    sys.exit(main())
