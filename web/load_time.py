#!/usr/bin/env python3
"""How long nuvir.html takes from being opened to being ready for a file, over cold loads.

Each load is a fresh headless Chromium with a fresh profile (so no code cache), opening the
page from file:// as a user does (window.nuvirReadyAt, the page's clock when it became
ready). Prints each load's time, the median and the spread.

    web/load_time.py build-web/nuvir.html [LOADS]
"""
import pathlib
import statistics
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "analysis" / "browser"))
import cdp  # noqa: E402


def one_load(chromium, url):
    browser = cdp.Browser(chromium)
    try:
        browser.open_page()
        browser.load(url)
        end = time.time() + 60
        while browser.evaluate("document.body.dataset.state") != "ready":
            if time.time() > end:
                raise AssertionError("the page never became ready")
            time.sleep(0.01)
        return browser.evaluate("window.nuvirReadyAt")
    finally:
        browser.close()


def main():
    page = pathlib.Path(sys.argv[1]).resolve()
    loads = int(sys.argv[2]) if len(sys.argv) > 2 else 12
    chromium = cdp.find_chromium()
    times = []
    for i in range(loads):
        times.append(one_load(chromium, page.as_uri()))
        print("load %2d: ready at %.0f ms" % (i + 1, times[-1]))
    times.sort()
    print("median %.0f ms, min %.0f, max %.0f, over %d cold loads"
          % (statistics.median(times), times[0], times[-1], len(times)))


if __name__ == "__main__":
    main()
