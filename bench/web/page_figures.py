#!/usr/bin/env python3
"""The page's goals in headless Chromium, driven over its DevTools pipe, from a server on 127.0.0.1:
page_figures.py WEB_OUTPUT first-frame LOADS | cpu SECONDS ROUNDS | renderers SECONDS ROUNDS

first-frame: the median over LOADS fresh browsers of the moment (performance.now(), from navigation
start) the show's first graphics frame reached the canvas.
cpu: the processor time (user + system, all of Chromium's processes) of a real-time show and of a
trivial 60 Hz canvas page, each for SECONDS of wall time, taking turns for ROUNDS rounds; prints
the medians and the reference page's frame rate.
renderers: the processor time of Chromium's renderer process and of its GPU process for crt drawn by
WebGL (the browser's own, in software here) in a 1920 × 1440 window and by the processor on the 2D
canvas in an 800 × 600 one, each for SECONDS of wall time, taking turns for ROUNDS rounds; prints the
medians (WebGL's renderer, its GPU process, the 2D canvas's renderer, its GPU process)."""
import functools
import http.server
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        pass


class Browser:
    """One headless Chromium with its DevTools protocol on file descriptors 3 and 4."""

    def __init__(self, extra=("--disable-gpu",)):
        self.profile = tempfile.mkdtemp(prefix="tarvolink-bench-profile.")
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()
        # The browser reads commands on 3 and writes answers on 4.
        os.set_inheritable(to_browser_read, True)
        os.set_inheritable(from_browser_write, True)

        def plumb():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)

        self.process = subprocess.Popen(
            ["chromium", "--headless=new", "--no-sandbox", *extra, "--no-first-run",
             "--remote-debugging-pipe", "--user-data-dir=" + self.profile, "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=plumb, close_fds=False)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.pending = b""
        self.next_id = 0

    def call(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            while b"\0" not in self.pending:
                chunk = os.read(self.from_browser, 65536)
                if not chunk:
                    raise RuntimeError("Chromium closed its DevTools pipe")
                self.pending += chunk
            raw, self.pending = self.pending.split(b"\0", 1)
            answer = json.loads(raw)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError(f"{method}: {answer['error']}")
                return answer["result"]

    def open(self, url):
        target = self.call("Target.createTarget", {"url": url})["targetId"]
        return self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]

    def evaluate(self, session, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True}, session)
        return result["result"].get("value")

    def close(self):
        """Closes the browser; returns the processor seconds of it and all its processes."""
        before = os.times()
        try:
            self.call("Browser.close")
        except RuntimeError:
            pass
        self.process.wait(timeout=30)
        after = os.times()
        shutil.rmtree(self.profile, ignore_errors=True)
        return (after.children_user - before.children_user) + (after.children_system - before.children_system)


def seconds_by_type(root):
    """The processor seconds so far of each kind of root's descendants (renderer, gpu-process, ...)."""
    parents, kinds, seconds = {}, {}, {}
    tick = os.sysconf("SC_CLK_TCK")
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                words = cmdline.read().replace(b"\0", b" ").split()  # Chromium rewrites its own as one
        except OSError:
            continue
        pid = int(entry)
        parents[pid] = int(fields[1])
        seconds[pid] = (int(fields[11]) + int(fields[12])) / tick
        kinds[pid] = next((w[7:].decode() for w in words if w.startswith(b"--type=")), "browser")
    totals = {}
    for pid, kind in kinds.items():
        ancestor = pid
        while ancestor in parents and ancestor != root:
            ancestor = parents[ancestor]
        if ancestor == root:
            totals[kind] = totals.get(kind, 0) + seconds[pid]
    return totals


def wait_for(browser, session, expression, limit=30):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        value = browser.evaluate(session, expression)
        if value is not None:
            return value
        time.sleep(0.02)
    raise RuntimeError(f"timed out waiting for {expression}")


def main():
    web, what = sys.argv[1], sys.argv[2]
    folder = tempfile.mkdtemp(prefix="tarvolink-bench-web.")
    shutil.copy(os.path.join(web, "tarvolink.html"), folder)
    shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "canvas_60hz.html"), folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}/"
    show = base + "tarvolink.html?time=12:00:00.00"
    try:
        if what == "first-frame":
            moments = []
            for _ in range(int(sys.argv[3])):
                browser = Browser()
                try:
                    browser.call("Target.getTargets")  # the browser is up before the clock matters
                    session = browser.open(show)
                    moments.append(float(wait_for(browser, session, "document.documentElement.dataset.firstFrameMs")))
                finally:
                    browser.close()
            print(f"first-frame {statistics.median(moments):.1f} {' '.join(f'{m:.1f}' for m in moments)}")
        elif what == "cpu":
            seconds, rounds = float(sys.argv[3]), int(sys.argv[4])
            show_cpu, reference_cpu, rates = [], [], []
            for _ in range(rounds):
                for url, into in ((show, show_cpu), (base + "canvas_60hz.html", reference_cpu)):
                    browser = Browser()
                    session = browser.open(url)
                    time.sleep(seconds)
                    if into is reference_cpu:
                        rates.append(float(browser.evaluate(session, "document.documentElement.dataset.frames") or 0) / seconds)
                    into.append(browser.close())
            print(f"cpu {statistics.median(show_cpu):.3f} {statistics.median(reference_cpu):.3f} {statistics.median(rates):.1f}")
        elif what == "renderers":
            seconds, rounds = float(sys.argv[3]), int(sys.argv[4])
            software_gl = ("--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader")
            runs = (("renderer=gpu", software_gl + ("--window-size=1920,1440",)),
                    ("renderer=cpu", ("--disable-gpu", "--window-size=800,600")))
            measured = {name: ([], []) for name, _ in runs}
            for _ in range(rounds):
                for name, extra in runs:
                    browser = Browser(extra)
                    session = browser.open(show + "&scale=crt&stats&" + name)
                    time.sleep(seconds)
                    drawn_by = browser.evaluate(session, "document.documentElement.dataset.renderer")
                    if drawn_by != name.split("=")[1]:
                        raise RuntimeError(f"{name}: the page drew with {drawn_by}")
                    totals = seconds_by_type(browser.process.pid)
                    measured[name][0].append(totals.get("renderer", 0))
                    measured[name][1].append(totals.get("gpu-process", 0))
                    browser.close()
            print("renderers " + " ".join(f"{statistics.median(values):.3f}" for name, _ in runs for values in measured[name]))
        else:
            raise SystemExit("usage: page_figures.py WEB_OUTPUT first-frame LOADS | cpu SECONDS ROUNDS | renderers SECONDS ROUNDS")
    finally:
        server.shutdown()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
