#!/usr/bin/env python3
"""nuvir.html in headless Chromium, opened from file:// as a user opens it.

The sample CSV is set on the page's file input: the downloads equal native zelk's bytes (run
with glibc's FMA versions off, as WebAssembly has none), the estimates table shows the CSV's
rows page by page, the chart is zelk's SVG; a pasted CSV with a failing population shows
zelk's messages beside it; a change of the chart's options makes zelk's chart of them. No
console error and no request leave the page, and at 390 px the page needs no sideways
scrolling (its screenshot is kept in the output folder). Printed on A4 and Letter (the PDFs are
kept there too), the page shows the results whole and none of its controls. The page takes at
most 500 KB gzipped.
"""
import argparse
import base64
import csv
import gzip
import html
import io
import itertools
import os
import pathlib
import re
import subprocess
import sys
import shutil
import time
import xml.etree.ElementTree as ElementTree
from collections import Counter

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "analysis" / "browser"))
import cdp  # noqa: E402

SHOWN = ["sex", "family", "age_group", "q", "q_lower", "q_upper", "reference_date", "q1", "q4_1", "q5",
         "status", "message"]
DOWNLOADS = {
    "estimates.csv": ["estimate"],
    "estimates.json": ["estimate", "-f", "json"],
    "summary.csv": ["estimate", "--summary"],
    "chart.svg": ["chart"],
    "report.html": ["report", "--html"],
}


def native(zelk, args, folder):
    env = dict(os.environ, GLIBC_TUNABLES="glibc.cpu.hwcaps=-AVX2,-FMA")
    done = subprocess.run([zelk] + args, cwd=folder, env=env, capture_output=True)
    return done.stdout, done.stderr.decode()


def wait_for_state(browser, wanted, seconds=120):
    end = time.time() + seconds
    while time.time() < end:
        if browser.evaluate("document.body.dataset.state") == wanted:
            return
        time.sleep(0.05)
    raise AssertionError("the page never became " + wanted + ": " + str(browser.evaluate("document.body.innerText")))


def download(browser, name):
    script = """(async () => {
      const a = document.querySelector('#downloads a[download="%s"]');
      if (!a) return null;
      const bytes = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
      let text = '';
      for (let i = 0; i < bytes.length; i += 32768) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
      return btoa(text);
    })()""" % name
    result = browser.call("Runtime.evaluate", {"expression": script, "returnByValue": True, "awaitPromise": True})
    value = result["result"].get("value")
    assert value is not None, name + " is not offered"
    return base64.b64decode(value)


def table_rows(browser):
    return browser.evaluate("[...document.querySelectorAll('#table tbody tr')].map(r => [...r.cells].map(c => c.textContent))")


def check_table(browser, estimates):
    rows = list(csv.reader(io.StringIO(estimates.decode())))
    header, body = rows[0], rows[1:]
    columns = [header.index(h) for h in header[: header.index("title")] + SHOWN]
    heads = browser.evaluate("[...document.querySelectorAll('#table thead th')].map(h => h.textContent)")
    assert heads == [header[i] for i in columns], heads
    for first in range(0, min(len(body), 150), 50):
        expected = [[row[i] for i in columns] for row in body[first:first + 50]]
        assert table_rows(browser) == expected, "table rows from %d" % first
        pager = browser.evaluate("document.getElementById('page').textContent")
        assert pager == "rows %d–%d of %d" % (first + 1, min(first + 50, len(body)), len(body)), pager
        browser.evaluate("document.getElementById('next').click()")
        end = time.time() + 10
        while first + 50 < len(body) and table_rows(browser)[0] == expected[0] and time.time() < end:
            time.sleep(0.02)


def check_chart(browser, svg):
    tags = [element.tag.split("}")[-1] for element in ElementTree.fromstring(svg).iter()]
    shown = browser.evaluate("[document.querySelector('#chart svg'), ...document.querySelectorAll('#chart svg *')].map(e => e.localName)")
    assert shown == tags, "the chart shown is not zelk's: %d elements against %d" % (len(shown), len(tags))


PAPERS = {"A4": (8.27, 11.69), "Letter": (8.5, 11.0)}
# What the screen shows to act on, which has no place on paper.
CONTROLS = ["Choose or drop", "Or paste a CSV", "Estimate the pasted CSV", "Design factor", "Standard e0",
            "Sex ratio at birth", "Previous", "Next", "Starting", "Ready:", "Done:", "summary.csv", "chart.svg",
            "estimates.json", "report.html"]
WORD = re.compile(r'<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>')


def printed(browser, out, paper):
    """The page printed on the paper: its pages' sizes and words, each word with its left and right."""
    width, height = PAPERS[paper]
    pdf = out / ("print-%s.pdf" % paper)
    data = browser.call("Page.printToPDF", {"paperWidth": width, "paperHeight": height})["data"]
    pdf.write_bytes(base64.b64decode(data))
    info = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True, check=True).stdout
    size = re.search(r"Page size:\s+([0-9.]+) x ([0-9.]+) pts", info)
    assert abs(float(size[1]) - width * 72) < 1 and abs(float(size[2]) - height * 72) < 1, paper + ": " + size[0]
    boxes = subprocess.run(["pdftotext", "-bbox", str(pdf), "-"], capture_output=True, text=True, check=True).stdout
    pages = [[(float(left), float(right), html.unescape(text)) for left, right, text in WORD.findall(page)]
             for page in boxes.split("<page ")[1:]]
    assert len(pages) == int(re.search(r"Pages:\s+(\d+)", info)[1])
    return float(size[1]), pages


def whole_name(name, words):
    """Whether the name is among the words, whole or wrapped after some of its underscores."""
    parts = re.split(r"(?<=_)", name)
    for cuts in itertools.product((False, True), repeat=len(parts) - 1):
        pieces = [parts[0]]
        for cut, part in zip(cuts, parts[1:]):
            pieces[-1:] = [pieces[-1], part] if cut else [pieces[-1] + part]
        if set(pieces) <= words:
            return True
    return False


def check_print(browser, out):
    """The results on A4 and Letter: all of the tables and the chart, none of the controls, nothing
    past the paper's right edge, and no more pages than they need."""
    shown = browser.evaluate("""({
      heads: [...document.querySelectorAll('#table th, #summary th')].map(h => h.textContent),
      text: [...document.querySelectorAll('#table td, #summary td, #chart svg text')].map(c => c.textContent).join(''),
      pager: document.getElementById('page').textContent,
      chart: [...document.querySelectorAll('#chart svg text')].map(t => t.textContent).filter(t => t.trim())})""")
    for paper in PAPERS:
        width, pages = printed(browser, out, paper)
        words = [w for page in pages for w in page]
        text = " ".join(w[2] for w in words)
        outside = [w for w in words if w[0] < 0 or w[1] > width]
        assert not outside, "%s: words past the paper's edge: %s" % (paper, outside[:5])
        for control in CONTROLS:
            assert control not in text, "%s: the control %r is printed" % (paper, control)
        for heading in ("Estimates", "Summary", "Chart", shown["pager"]):
            assert heading in text, "%s: %r is not printed" % (paper, heading)
        names = {w[2] for w in words}
        for head in shown["heads"]:
            assert whole_name(head, names), "%s: column %s is cut" % (paper, head)
        # Every character of every cell and of the chart is on paper (a long number wraps in its cell).
        missing = Counter("".join(shown["text"].split())) - Counter("".join(text.split()))
        assert not missing, "%s: cells cut: %s missing" % (paper, dict(missing.most_common(8)))
        chart_pages = {i for i, page in enumerate(pages) for w in page if w[2] == shown["chart"][0].split()[0]}
        assert len(chart_pages) == 1, "%s: the chart is split over pages %s" % (paper, chart_pages)
        assert all(pages), "%s: a blank page" % paper
        # 50 rows of estimates, the summary's 54 and the chart fill 5 A4 pages.
        assert len(pages) <= 7, "%s: %d pages" % (paper, len(pages))
        print("printed on %s: %d pages" % (paper, len(pages)))


def main():
    parser = argparse.ArgumentParser()
    for option in ("--page", "--zelk", "--node", "--data", "--out"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    page = pathlib.Path(args.page).resolve()
    if not page.exists():
        print(page, "is not built (scripts/web builds it)", file=sys.stderr)
        return 1 if os.environ.get("NUVIR_WEB_REQUIRED") else 77
    packed = len(gzip.compress(page.read_bytes()))
    assert packed <= 500_000, "nuvir.html is %d bytes gzipped, above the 500 KB it may take" % packed
    chromium = cdp.find_chromium()
    if not chromium:
        print("no chromium", file=sys.stderr)
        return 1 if os.environ.get("NUVIR_WEB_REQUIRED") else 77
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    zelk = str(pathlib.Path(args.zelk).resolve())
    data = pathlib.Path(args.data).resolve()
    lines = (data / "regions.csv").read_text().splitlines()
    failing = "\n".join(lines[:8] + [lines[8].replace(",3,1990,", ",13,1990,", 1)]) + "\n"
    (out / "pasted.csv").write_text(failing)

    browser = cdp.Browser(chromium)
    try:
        browser.open_page()
        url = page.as_uri()
        browser.load(url)
        wait_for_state(browser, "ready")
        print("ready %.0f ms after the page was opened" % browser.evaluate("window.nuvirReadyAt"))

        document = browser.call("DOM.getDocument")
        files = browser.call("DOM.querySelector", {"nodeId": document["root"]["nodeId"], "selector": "#files"})
        browser.call("DOM.setFileInputFiles", {"nodeId": files["nodeId"], "files": [str(data / "regions.csv")]})
        wait_for_state(browser, "done")
        if shutil.which("pdftotext") and shutil.which("pdfinfo"):
            check_print(browser, out)
        elif os.environ.get("NUVIR_WEB_REQUIRED"):
            raise AssertionError("no pdftotext and pdfinfo (poppler-utils) to read the printout")
        else:
            print("no pdftotext and pdfinfo: the printout is not checked")
        for name, command in DOWNLOADS.items():
            expected, messages = native(zelk, command + ["regions.csv"], data)
            assert download(browser, name) == expected, name + " differs from zelk's"
        estimates, _ = native(zelk, ["estimate", "regions.csv"], data)
        check_table(browser, estimates)
        check_chart(browser, native(zelk, ["chart", "regions.csv"], data)[0])
        assert browser.evaluate("document.querySelectorAll('#summary tbody tr').length") == \
            len(native(zelk, ["estimate", "--summary", "regions.csv"], data)[0].decode().splitlines()) - 1

        browser.evaluate("document.getElementById('measure').value = 'q1';"
                         "document.getElementById('intervals').checked = true;"
                         "document.getElementById('intervals').dispatchEvent(new Event('change'))")
        wait_for_state(browser, "done")
        chart, _ = native(zelk, ["chart", "-m", "q1", "--scale", "linear", "--intervals", "regions.csv"], data)
        assert download(browser, "chart.svg") == chart, "the chart of the options chosen differs from zelk's"
        check_chart(browser, chart)

        # The conversion and sex ratio at birth, as zelk's options.
        browser.evaluate("document.getElementById('srb').value = '1.1';"
                         "document.getElementById('conversion').value = 'logit';"
                         "document.getElementById('conversion').dispatchEvent(new Event('change'))")
        wait_for_state(browser, "done")
        logit = ["--conversion", "logit", "--standard-e0", "60", "--srb", "1.1", "regions.csv"]
        for name, command in (("estimates.csv", ["estimate"]), ("summary.csv", ["estimate", "--summary"])):
            expected, _ = native(zelk, command + logit, data)
            assert download(browser, name) == expected, name + " with the logit conversion differs"
        browser.evaluate("document.getElementById('srb').value = '';"
                         "document.getElementById('conversion').value = 'level';"
                         "document.getElementById('conversion').dispatchEvent(new Event('change'))")
        wait_for_state(browser, "done")

        browser.evaluate("document.getElementById('paste').value = %s;"
                         "document.getElementById('estimate-paste').click()" % repr(failing))
        wait_for_state(browser, "done")
        estimates, messages = native(zelk, ["estimate", "pasted.csv"], out)
        assert messages, "the pasted CSV should fail a check"
        assert download(browser, "estimates.csv") == estimates, "the pasted CSV's estimates differ"
        assert browser.evaluate("document.getElementById('messages').textContent").startswith(messages)
        failed = browser.evaluate("[...document.querySelectorAll('#failed tr.failed td.message')].map(c => c.textContent)")
        assert failed and failed[0] == messages.splitlines()[0].replace("zelk: ", "", 1), failed

        browser.set_width(390, mobile=True)
        wide = browser.evaluate("document.documentElement.scrollWidth")
        assert wide <= 390, "at 390 px the page is %d px wide" % wide
        browser.screenshot(str(out / "page-390.png"), 390)

        problems = [p for p in browser.problems(url) if "request outside the page: blob:" not in p]
        assert not problems, problems
    finally:
        browser.close()
    print("the page's downloads, table, chart and messages equal zelk's")
    return 0


if __name__ == "__main__":
    sys.exit(main())
