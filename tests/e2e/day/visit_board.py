"""Opens the published site in Chromium, as a parent would, and reads the day's post on the board."""
import functools
import http.server
import pathlib
import sys
import tempfile
import threading

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "publishing"))
import visit_site  # noqa: E402


def main(root, title, text):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(visit_site.Handler, directory=root))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as profile:
        browser = visit_site.Browser(profile)
        try:
            browser.call("Target.createTarget", url=f"http://127.0.0.1:{server.server_port}/index.htm")
            site = browser.window("/index.htm")
            site.read("ホームページ")
            site.click("a[href^='bbs/']")
            site.read("件数")
            site.click("td a")
            site.read(title)
            site.screenshot("day-board")
            site.click("pre a")
            note = browser.window("b0000001/")
            note.read(text, "data")
            note.wait("[...data.document.images].every(picture => picture.naturalWidth > 0)")
            note.screenshot("day-note")
        finally:
            browser.process.terminate()
            browser.process.wait()
    return "\n".join(visit_site.faults) or None


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
