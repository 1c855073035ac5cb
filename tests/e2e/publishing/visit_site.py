"""Visits the site that publishing_test.cpp has published, as a parent would: in Chromium, through a web server."""
import base64
import functools
import http.server
import json
import os
import pathlib
import subprocess
import sys
import tempfile
import threading
import time

PATIENCE = 90
faults = []


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_request(self, code="-", size="-"):
        if int(code) >= 400 and self.path != "/favicon.ico":
            faults.append(f"{code} {self.path}")

    def log_error(self, *arguments):
        pass


def wait_for(what, probe):
    deadline = time.monotonic() + PATIENCE
    while not (found := probe()):
        if time.monotonic() > deadline:
            sys.exit(f"never saw {what}; {faults}")
        time.sleep(0.05)
    return found


class Browser:
    """Headless Chromium, driven through its debugging pipe."""

    def __init__(self, profile):
        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
                 "--window-size=1100,800", "--remote-debugging-pipe", f"--user-data-dir={profile}"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        # Chromium wants the pipe on descriptors 3 and 4.
        self.process = subprocess.Popen(["sh", "-c", 'exec chromium "$@" 3<&0 4>&1 >/dev/null 2>&1', "sh", *flags],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
        self.received = b""
        self.calls = 0

    def call(self, method, session=None, **params):
        self.calls += 1
        request = {"id": self.calls, "method": method, "params": params} | ({"sessionId": session} if session else {})
        self.process.stdin.write(json.dumps(request).encode() + b"\0")
        while (message := self.receive()).get("id") != self.calls:
            if message.get("method") in ("Runtime.exceptionThrown", "Page.javascriptDialogOpening"):
                sys.exit(f"a script went wrong: {message}")
            if message.get("method") == "Target.detachedFromTarget" and message["params"]["sessionId"] == session:
                break
        return message.get("result", {})

    def receive(self):
        while b"\0" not in self.received:
            self.received += self.process.stdout.read(1 << 16) or sys.exit("the browser has gone")
        message, self.received = self.received.split(b"\0", 1)
        return json.loads(message)

    def find_window(self, address_part):
        targets = self.call("Target.getTargets")["targetInfos"]
        return next((target["targetId"] for target in targets if address_part in target["url"]), None)

    def window(self, address_part):
        return Window(self, wait_for(address_part, lambda: self.find_window(address_part)))


class Window:
    def __init__(self, browser, target):
        session = browser.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        self.call = functools.partial(browser.call, session=session)
        self.call("Runtime.enable")
        self.call("Page.enable")

    def wait(self, expression):
        """Gives the value of a JavaScript expression once the page is loaded and it is truthy."""
        guarded = f"try {{ document.readyState == 'complete' && ({expression}) }} catch {{ false }}"
        return wait_for(expression, lambda: self.call("Runtime.evaluate", expression=guarded, returnByValue=True)
                        .get("result", {}).get("value"))

    def read(self, text, frame="self"):
        self.wait(f"{frame}.document.body.innerText.includes({json.dumps(text)})")

    def point(self, selector, frame="self", at=None):
        """Moves the mouse to the middle of an element, or to the offset `at` in it."""
        x, y, width, height = self.wait(f"""(() => {{
            const box = {frame}.document.querySelector({json.dumps(selector)}).getBoundingClientRect();
            const top = {frame}.frameElement?.getBoundingClientRect().y ?? 0;
            return box.width > 0 && [box.x, box.y + top, box.width, box.height]; }})()""")
        across, down = at or (width / 2, height / 2)
        place = {"x": x + across, "y": y + down}
        # Mouse events are lost until the page has been drawn.
        self.call("Page.captureScreenshot", format="jpeg", quality=0)
        self.call("Input.dispatchMouseEvent", type="mouseMoved", **place)
        return place

    def click(self, selector, frame="self", at=None):
        place = self.point(selector, frame, at)
        for event in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=event, button="left", clickCount=1, **place)

    def screenshot(self, name):
        if folder := os.environ.get("KURALIM_SHOTS"):
            picture = base64.b64decode(self.call("Page.captureScreenshot")["data"])
            pathlib.Path(folder, f"site-{name}.png").write_bytes(picture)


def visit_board(browser, site):
    title = "<script>alert(1)</script>表"
    site.click("a[href^='bbs/']")
    site.read("件数")
    site.screenshot("boards")
    site.click("td a")
    site.read(title)
    site.screenshot("board")
    site.click("pre a")

    note = browser.window("b0000001/")
    note.call("Emulation.setDeviceMetricsOverride", width=640, height=480, deviceScaleFactor=1, mobile=False)
    note.wait(f"document.title == {json.dumps(title)}")
    note.read(title, "menu")
    note.wait("[...data.document.images].every(picture => picture.naturalWidth > 0)")
    note.wait("data.document.querySelector('audio').duration > 0")
    note.screenshot("note")
    note.click("a[title]", "data")
    note.read("2/4ページ", "menu")
    note.screenshot("vertical")
    note.click("img", "data", at=(607, 10))
    note.read("おしまい", "data")  # Page 3 turns by itself.
    note.click("a[target=data] img", "menu")
    note.read("山田", "data")
    note.screenshot("who")
    note.click("img[src$='exit.gif']", "menu")
    wait_for("the note's window closing", lambda: not browser.find_window("b0000001/"))

    site.click("img[src$='exitmm.gif']")
    site.click("a[href='../index.htm']:not(:has(img))")


def visit_database(browser, site):
    site.click("a[href^='db/']")
    site.read("データベース名")
    site.screenshot("databases")
    site.click("td a")
    site.click("span.green img")
    site.read("さなぎを見つけた")
    site.screenshot("list")
    site.click("a[href='map.htm']")
    site.wait("back1.naturalWidth > 0")
    site.point("#OyaKo1")
    site.read("よう虫になったよ")
    site.screenshot("map")
    site.click("#menu1 a")
    browser.window("c0001001/").read("たまごのから", "data")


def main(root):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=root))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as profile:
        browser = Browser(profile)
        try:
            browser.call("Target.createTarget", url=f"http://127.0.0.1:{server.server_port}/index.htm")
            site = browser.window("/index.htm")
            site.read("ホームページ")
            site.screenshot("top")
            visit_board(browser, site)
            visit_database(browser, site)
        finally:
            browser.process.terminate()
            browser.process.wait()
    return "\n".join(faults) or None


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
