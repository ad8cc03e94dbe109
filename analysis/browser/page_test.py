#!/usr/bin/env python3
"""The report page and the SVG chart in a real browser.

zelk estimates the sample CSV, writes its report page and its chart; headless Chromium then
loads each: no console error and no request outside the file; every figure the page shows
equals the CSV's estimate rounded as the report rounds it and names its population, family,
age group and measure; on a phone every q(1), 4q1 and q(5) is in view and the chart's panels
stand one to a row at full size; printed to PDF on A4 and Letter each population starts a
page, takes at most two, leaves no heading at a page's foot and no table wider than its box;
the chart has one series per estimated population and one point per estimate inside its
table, its axis titles clear of its tick labels for low and high mortality, and on a log
scale its points stand linear in the log of their values. Screenshots are kept in the output
folder.
"""
import base64
import math
import re
import argparse
import csv
import json
import os
import pathlib
import subprocess
import sys
from decimal import ROUND_HALF_UP, Decimal

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import cdp  # noqa: E402

FAMILIES = ["NORTH", "SOUTH", "EAST", "WEST", "LATIN_AM", "CHILEAN", "SO_ASIAN", "FAR_EAST", "GENERAL"]
def figure(value, decimals):
    """As the report prints a figure: the exact value rounded half away from zero."""
    text = str(Decimal(value).quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP))
    return text[1:] if text.startswith("-") and set(text[1:]) <= set("0.") else text


def tenth(value):
    """The report's rounding of t(x) and reference dates to a tenth before printing."""
    whole = float(Decimal(10 * value).quantize(Decimal(1), rounding=ROUND_HALF_UP))
    return figure(whole / 10, 1)


def shown(row, field):
    """What the page should show for a CSV row's field."""
    value = row[field]
    if field in ("q1", "q4_1", "q5") and row["status"] != "ok":
        return "above" if row["status"] == "above_table" else "below"
    if field in ("t", "reference_date"):
        return tenth(float(value))
    if field == "x":
        return value
    return figure(float(value), 3)


def run(zelk, *args):
    done = subprocess.run([zelk, *args], capture_output=True, text=True)
    if done.returncode not in (0, 1):
        sys.exit("zelk %s failed (%d): %s" % (" ".join(args), done.returncode, done.stderr))
    return done


def populations_of(rows, identifier_names):
    """The CSV rows grouped by population, in order: a population's rows are adjacent, and
    rows with the same identifiers are another population once a family and age group
    comes again (or after an error row, which stands alone)."""
    groups = []
    seen = set()
    for row in rows:
        key = tuple(row[name] for name in identifier_names)
        estimate = (row["family"], row["age_group"])
        if (not groups or groups[-1][0] != key or estimate in seen or row["status"] == "error"
                or groups[-1][1][0]["status"] == "error"):
            groups.append((key, []))
            seen = set()
        seen.add(estimate)
        groups[-1][1].append(row)
    return groups


PAGE_FIGURES = """JSON.stringify([...document.querySelectorAll('section.population')].map(s => ({
  status: s.dataset.status,
  identifiers: [...s.querySelectorAll('dd.identifier')].map(d => d.textContent),
  cells: [...s.querySelectorAll('td[data-field]')].map(c => [c.dataset.field,
      c.dataset.family || '', c.dataset.ageGroup, c.textContent])
})))"""

CHART_FIGURES = """JSON.stringify({
  root: document.documentElement.nodeName,
  parseErrors: document.getElementsByTagName('parsererror').length,
  points: document.querySelectorAll('.estimate').length,
  series: new Set([...document.querySelectorAll('.estimate')].map(e => e.dataset.population)).size,
  visible: [...document.querySelectorAll('.estimate')].filter(e => {
    const r = e.getBoundingClientRect(); return r.width > 0 && r.height > 0; }).length
})"""


def check_page(browser, url, rows, identifier_names, out):
    failures = []
    browser.set_width(1200)
    browser.load(url)
    failures += browser.problems(url)
    sections = json.loads(browser.evaluate(PAGE_FIGURES))
    groups = populations_of(rows, identifier_names)
    if len(sections) != len(groups):
        return failures + ["%d populations on the page, %d in the CSV" % (len(sections), len(groups))]
    compared = 0
    for section, (key, group) in zip(sections, groups):
        if section["identifiers"] != list(key):
            failures.append("identifiers %s on the page, %s in the CSV" % (section["identifiers"], key))
        failed = group[0]["status"] == "error"
        if section["status"] != ("error" if failed else "ok"):
            failures.append("%s: status %s on the page" % (key, section["status"]))
        if failed:
            continue
        cells = {(field, family, age): text for field, family, age, text in section["cells"]}
        for row in group:
            for field in ("x", "q", "t", "reference_date", "q1", "q4_1", "q5"):
                where = (field, row["family"], row["age_group"])
                expected = shown(row, field)
                if cells.get(where) != expected:
                    failures.append("%s %s: page shows %r, CSV gives %r" % (key, where, cells.get(where), expected))
                compared += 1
            for field in ("P", "S", "D"):
                where = (field, "", row["age_group"])
                if cells.get(where) != figure(float(row[field]), 3):
                    failures.append("%s %s: page shows %r, CSV gives %r" % (key, where, cells.get(where), row[field]))
                compared += 1
    if compared == 0:
        failures.append("no figure compared")
    browser.screenshot(os.path.join(out, "page.png"), 1200)

    # Every estimate's cell names what it shows, as the chart's points do.
    unnamed = browser.evaluate(UNNAMED_CELLS)
    if unnamed:
        failures.append("estimate cells without their names: %s" % unnamed)

    # A phone: nothing wider than the screen but the tables, which scroll in their boxes.
    browser.set_width(390, 844, mobile=True)
    browser.load(url)
    wide = browser.evaluate("document.documentElement.scrollWidth")
    if wide > 391:
        failures.append("the page is %d pixels wide on a 390-pixel phone" % wide)
    phone = json.loads(browser.evaluate(PHONE_LAYOUT))
    if phone["measures"] == 0 or phone["outOfView"]:
        failures.append("on a phone, %d of %d q(1), 4q1 and q(5) cells lie outside the screen: %s"
                        % (len(phone["outOfView"]), phone["measures"], phone["outOfView"][:3]))
    if phone["panels"] == 0 or phone["sharingARow"] or phone["smallestLabel"] < 11:
        failures.append("on a phone the chart panels are %s" % phone)
    browser.screenshot(os.path.join(out, "phone.png"), 390)

    # Printed: every population after the first starts a page.
    browser.call("Emulation.setEmulatedMedia", {"media": "print"})
    breaks = browser.evaluate(
        "[...document.querySelectorAll('section.population')].slice(1)"
        ".map(s => getComputedStyle(s).breakBefore)"
    )
    browser.call("Emulation.setEmulatedMedia", {"media": ""})
    if any(b != "page" for b in breaks):
        failures.append("printed, the populations do not each start a page: %s" % breaks)
    print("page: %d populations, %d figures compared" % (len(sections), compared))
    return failures


UNNAMED_CELLS = """(() => {
  const bad = [];
  for (const s of document.querySelectorAll('section.population')) {
    const name = s.querySelector('h2').textContent;
    for (const c of s.querySelectorAll('.family td[data-field]')) {
      if (c.dataset.field === 'x') continue;
      const d = c.dataset;
      if (d.population !== name || !d.family || !d.ageGroup || d.measure !== d.field)
        bad.push([name, d.field, d.family, d.ageGroup, d.population, d.measure]);
    }
  }
  return bad.slice(0, 5);
})()"""

PHONE_LAYOUT = """JSON.stringify((() => {
  const width = document.documentElement.clientWidth;
  const cells = [...document.querySelectorAll('td[data-measure=q1], td[data-measure=q4_1], td[data-measure=q5]')];
  const outOfView = cells.map(c => [c.dataset.family, c.dataset.ageGroup, c.dataset.measure, c.getBoundingClientRect()])
    .filter(([f, a, m, r]) => r.left < 0 || r.right > width || r.width === 0)
    .map(([f, a, m, r]) => [f, a, m, Math.round(r.left), Math.round(r.right)]);
  let sharingARow = 0, smallestLabel = 1e9;
  for (const figure of document.querySelectorAll('figure.chart')) {
    const panels = [...figure.querySelectorAll('.panel:not(.legend) svg')];
    const tops = panels.map(p => Math.round(p.getBoundingClientRect().top));
    sharingARow += tops.length - new Set(tops).size;
    for (const svg of panels) {
      const shown = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
      for (const t of svg.querySelectorAll('text'))
        smallestLabel = Math.min(smallestLabel, parseFloat(t.getAttribute('font-size')) * shown);
    }
  }
  return {measures: cells.length, outOfView, panels: document.querySelectorAll('.panel').length,
          sharingARow, smallestLabel};
})())"""

# Paper sizes in inches, and the page's margin in points (12 mm).
PAPERS = {"A4": (8.27, 11.69), "Letter": (8.5, 11.0)}
MARGIN = 12 / 25.4 * 72


def pdf_outline(pdf):
    """The page count, the page height, and the headings of the PDF's outline in document
    order: (title, page index, y of its top in points from the page's foot, depth)."""
    objects = {int(m.group(1)): m.group(2) for m in re.finditer(rb"(\d+) 0 obj\n(.*?)\nendobj", pdf, re.S)}
    pages = []

    def kids(body):
        return [int(k) for k in re.findall(rb"(\d+) 0 R", re.search(rb"/Kids \[(.*?)\]", body, re.S).group(1))]

    def walk(number):
        if b"/Type /Pages" in objects[number]:
            for kid in kids(objects[number]):
                walk(kid)
        else:
            pages.append(number)

    walk(next(n for n, o in objects.items() if b"/Type /Pages" in o and b"/Parent" not in o))
    height = float(re.search(rb"/MediaBox \[0 0 [\d.]+ ([\d.]+)\]", objects[pages[0]]).group(1))
    headings = []

    def visit(number, depth):
        while number:
            body = objects[number]
            title = re.search(rb"/Title \((.*?)\)\n", body, re.S).group(1)
            title = re.sub(rb"\\(.)", rb"\1", title).decode("latin-1")
            dest = re.search(rb"/Dest \[(\d+) 0 R /XYZ [-\d.]+ ([-\d.]+)", body)
            headings.append((title, pages.index(int(dest.group(1))), float(dest.group(2)), depth))
            first = re.search(rb"/First (\d+) 0 R", body)
            if first:
                visit(int(first.group(1)), depth + 1)
            following = re.search(rb"/Next (\d+) 0 R", body)
            number = int(following.group(1)) if following else None

    outlines = next(o for o in objects.values() if b"/Type /Outlines" in o)
    visit(int(re.search(rb"/First (\d+) 0 R", outlines).group(1)), 0)
    return len(pages), height, headings


def check_print(browser, url, populations, out, name="report", overview=True):
    """The page printed on A4 and Letter: the overview on a page of its own (when there is
    more than one population), then a population to a page or two, its title first."""
    failures = []
    expected = (["Overview"] if overview and len(populations) > 1 else []) + populations
    browser.set_width(1200)
    browser.load(url)
    for paper, (width, height) in PAPERS.items():
        printed = browser.call("Page.printToPDF", {"paperWidth": width, "paperHeight": height,
                                                   "generateDocumentOutline": True,
                                                   "generateTaggedPDF": True})
        pdf = base64.b64decode(printed["data"])
        with open(os.path.join(out, "%s-%s.pdf" % (name, paper.lower())), "wb") as f:
            f.write(pdf)
        pages, page_height, headings = pdf_outline(pdf)
        titles = [h for h in headings if h[3] == 0]
        if [t[0] for t in titles] != expected:
            failures.append("%s: the outline's titles %s are not %s" % (paper, [t[0] for t in titles], expected))
            continue
        overview_pages = 1 if expected[0] == "Overview" else 0
        if overview_pages and titles[1][1] != 1:
            failures.append("%s: the overview takes %d pages" % (paper, titles[1][1]))
        if pages > 2 * len(populations) + overview_pages:
            failures.append("%s: %d pages for %d populations" % (paper, pages, len(populations)))
        starts = [t[1] for t in titles] + [pages]
        for (title, page, y, _), next_start in zip(titles, starts[1:]):
            if page_height - MARGIN - y > 6:
                failures.append("%s: %r is not first on its page %d (%.0f pt down)" % (paper, title, page + 1, page_height - MARGIN - y))
            if next_start - page > 2:
                failures.append("%s: %r takes %d pages" % (paper, title, next_start - page))
        for (title, page, y, depth), following in zip(headings, headings[1:] + [None]):
            if following and following[3] > depth:
                if following[1] != page:
                    failures.append("%s: %r ends page %d, its first part is on the next" % (paper, title, page + 1))
            elif y < MARGIN + 50:
                failures.append("%s: %r stands at the foot of page %d" % (paper, title, page + 1))
        print("%s printed on %s: %d pages for %d populations%s" % (name, paper, pages, len(populations),
                                                               " and the overview" if overview_pages else ""))
    return failures


TABLES_PAST_THEIR_BOX = """JSON.stringify([...document.querySelectorAll('table')].map(t => {
  const box = t.closest('.family') || t.closest('section');
  const r = t.getBoundingClientRect(), b = box.getBoundingClientRect();
  return [t.scrollWidth - t.parentElement.clientWidth, r.right - b.right, r.right - innerWidth];
}).filter(over => over.some(o => o > 0.5)))"""


def check_print_widths(browser, url, out, name):
    """In print media, at the printable width of each paper, no table is wider than its box."""
    failures = []
    for paper, (width, _) in PAPERS.items():
        pixels = int((width * 72 - 2 * MARGIN) * 96 / 72)
        browser.set_width(pixels)
        browser.load(url)
        browser.call("Emulation.setEmulatedMedia", {"media": "print"})
        over = json.loads(browser.evaluate(TABLES_PAST_THEIR_BOX))
        if over:
            failures.append("%s printed on %s: %d tables wider than their box or the page: %s" % (name, paper, len(over), over[:3]))
        browser.screenshot(os.path.join(out, "%s-print-%s.png" % (name, paper.lower())), pixels)
        browser.call("Emulation.setEmulatedMedia", {"media": ""})
    return failures


# Every element (but a chart's insides) within its parent's box, and no box that scrolls or
# cuts its content sideways.
OVERFLOWING = """JSON.stringify([...document.body.querySelectorAll('*')].filter(e => {
  if (e.closest('svg') && e.tagName !== 'svg') return false;
  const r = e.getBoundingClientRect(), p = e.parentElement.getBoundingClientRect();
  if (r.width === 0) return false;
  const out = r.right > p.right + 1 || r.left < p.left - 1;
  const cut = e.scrollWidth > e.clientWidth + 1 && e.clientWidth > 0;
  return out || cut;
}).slice(0, 5).map(e => [e.tagName, e.className, e.textContent.slice(0, 30), e.scrollWidth, e.clientWidth]))"""


def check_widths(browser, url, out, name):
    """At 390, 768 and 1280 pixels and printed, nothing sticks out of its box or scrolls."""
    failures = []
    printed = {paper: int((width * 72 - 2 * MARGIN) * 96 / 72) for paper, (width, _) in PAPERS.items()}
    for where, width in [("%d px" % w, w) for w in (390, 768, 1280)] + [("printed on " + p, w) for p, w in printed.items()]:
        browser.set_width(width, 844, mobile=width < 500)
        browser.load(url)
        browser.call("Emulation.setEmulatedMedia", {"media": "print" if where.startswith("printed") else ""})
        over = json.loads(browser.evaluate(OVERFLOWING))
        if over:
            failures.append("%s %s: cut off or sticking out: %s" % (name, where, over))
        browser.call("Emulation.setEmulatedMedia", {"media": ""})
        browser.screenshot(os.path.join(out, "%s-%d.png" % (name, width)), width)
    return failures


OVERVIEW_LINKS = """JSON.stringify((() => {
  const rows = [...document.querySelectorAll('table.overview tbody tr')];
  const sections = [...document.querySelectorAll('section.population')];
  const unresolved = [...document.querySelectorAll('a[href^="#"]')]
    .map(a => a.getAttribute('href')).filter(h => !document.getElementById(h.slice(1)));
  const linked = rows.map(r => r.querySelector('a') ? r.querySelector('a').getAttribute('href') : '');
  const ids = sections.map(s => '#' + s.id);
  return {rows: rows.length, sections: sections.length, unresolved, inOrder: linked.join() === ids.join(),
          withoutBack: sections.filter(s => !s.querySelector('a[href="#overview"]')).length};
})())"""


def check_overview(browser, url):
    """A row per population, each linking to its section in order; each section links back."""
    browser.set_width(1200)
    browser.load(url)
    found = json.loads(browser.evaluate(OVERVIEW_LINKS))
    if (found["rows"] != found["sections"] or found["rows"] < 2 or found["unresolved"]
            or not found["inOrder"] or found["withoutBack"]):
        return ["the overview's links: %s" % found]
    print("overview: %d rows, every link resolves" % found["rows"])
    return []


CLASHES = """JSON.stringify((() => {
  const box = e => e.getBoundingClientRect();
  const titles = [...document.querySelectorAll('text.axis-title')].map(box);
  const labels = [...document.querySelectorAll('text.tick-label')].map(box);
  const clashes = [];
  for (const t of titles) for (const l of labels)
    if (t.left < l.right && l.left < t.right && t.top < l.bottom && l.top < t.bottom)
      clashes.push([Math.round(t.left), Math.round(t.top), Math.round(l.left), Math.round(l.top)]);
  return {titles: titles.length, labels: labels.length, clashes: clashes.slice(0, 3), count: clashes.length};
})())"""

# Each point's centre, value and panel.
POINTS = """JSON.stringify([...document.querySelectorAll('.estimate')].map(e => {
  const r = e.getBoundingClientRect();
  return [e.dataset.family, parseFloat(e.dataset.value), (r.top + r.bottom) / 2];
}))"""


def check_axes(browser, url, name, out):
    """Axis titles and tick labels do not overlap."""
    browser.set_width(1200)
    browser.load(url)
    seen = json.loads(browser.evaluate(CLASHES))
    width = browser.evaluate("Math.ceil(document.documentElement.width.baseVal.value)")
    browser.screenshot(os.path.join(out, name + ".png"), int(width))
    if seen["titles"] == 0 or seen["labels"] == 0 or seen["count"]:
        return ["%s: axis titles and tick labels overlap: %s" % (name, seen)]
    return []


def check_log_scale(browser, url, out):
    """Under --scale log each panel's points lie on one line in log(value), within a pixel."""
    browser.set_width(1200)
    browser.load(url)
    width = browser.evaluate("Math.ceil(document.documentElement.width.baseVal.value)")
    browser.screenshot(os.path.join(out, "chart-log.png"), int(width))
    failures = []
    panels = {}
    for family, value, y in json.loads(browser.evaluate(POINTS)):
        panels.setdefault(family, []).append((math.log(value), y))
    if not panels:
        return ["log chart: no points"]
    widest = 0
    for family, points in panels.items():
        (l0, y0), (l1, y1) = min(points), max(points)
        widest = max(widest, l1 - l0)
        if l1 - l0 < 0.05:
            continue
        worst = max(abs(y - (y0 + (l - l0) * (y1 - y0) / (l1 - l0))) for l, y in points)
        if worst > 1:
            failures.append("log chart, %s: a point stands %.1f pixels off its place" % (family, worst))
    if widest < 2:
        failures.append("log chart: no panel's points span a factor of e squared")
    return failures


def write_level_csv(path, scale):
    """One population of children ever born and surviving whose proportions dead are
    `scale` times a low mortality's."""
    ages = ["15-19", "20-24", "25-29", "30-34", "35-39", "40-44", "45-49"]
    women = [4876, 4238, 3613, 3190, 2756, 2606, 2226]
    parity = [0.15, 0.7, 1.4, 2.0, 2.4, 2.7, 2.8]
    dead = [0.004, 0.005, 0.006, 0.007, 0.008, 0.009, 0.010]
    with open(path, "w", encoding="utf-8") as f:
        f.write("region,age_group,month,year,sex,women,ceb,surviving\n")
        for g in range(7):
            born = round(women[g] * parity[g])
            f.write("Level %g,%s,6,2000,3,%d,%d,%d\n" % (scale, ages[g], women[g], born, round(born * (1 - scale * dead[g]))))


def write_many_csv(path, source, count):
    """`count` populations from those of `source`, taken in turn, each under a name of its own."""
    with open(source, newline="", encoding="utf-8") as f:
        reader = csv.DictReader(f)
        fields, rows = reader.fieldnames, list(reader)
    groups = {}
    for row in rows:
        groups.setdefault((row["region"], row["sex"]), []).append(row)
    groups = list(groups.values())
    with open(path, "w", newline="", encoding="utf-8") as f:
        writer = csv.DictWriter(f, fieldnames=fields)
        writer.writeheader()
        for k in range(count):
            for row in groups[k % len(groups)]:
                writer.writerow(dict(row, region="%s %d" % (row["region"], k + 1),
                                     title=("Region %d, %s" % (k + 1, row["sex"])) if row["title"] else ""))


def check_chart(browser, url, rows, identifier_names, out):
    browser.set_width(1200)
    browser.load(url)
    failures = browser.problems(url)
    seen = json.loads(browser.evaluate(CHART_FIGURES))
    estimated = [g for g in populations_of(rows, identifier_names) if g[1][0]["status"] != "error"]
    points = sum(1 for row in rows if row["status"] == "ok")
    expected = {"root": "svg", "parseErrors": 0, "points": points, "series": len(estimated), "visible": points}
    if seen != expected:
        failures.append("chart: %s, expected %s" % (seen, expected))
    width = browser.evaluate("Math.ceil(document.documentElement.width.baseVal.value)")
    browser.screenshot(os.path.join(out, "chart.png"), int(width))
    print("chart: %d series, %d points" % (seen["series"], seen["points"]))
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--zelk", required=True)
    parser.add_argument("--input", required=True, help="a tidy CSV of several populations")
    parser.add_argument("--tables", required=True)
    parser.add_argument("--out", required=True, help="folder for the files and screenshots")
    args = parser.parse_args()
    chromium = cdp.find_chromium()
    if not chromium:
        sys.exit("chromium is not on PATH (scripts/deps installs it; CHROMIUM may name another)")
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    estimates = os.path.join(out, "estimates.csv")
    page = os.path.join(out, "report.html")
    chart = os.path.join(out, "chart.svg")
    common = ["--tables", args.tables]
    run(args.zelk, "estimate", *common, "-o", estimates, args.input)
    run(args.zelk, "report", "--html", *common, "-o", page, args.input)
    run(args.zelk, "chart", *common, "-o", chart, args.input)
    # Low mortality (q(5) near 0.008) and high (near 0.3), alone and side by side.
    low, high = os.path.join(out, "low.csv"), os.path.join(out, "high.csv")
    write_level_csv(low, 1.5)
    write_level_csv(high, 35)
    axes = {}
    for name, inputs, options in (("chart-low", [low], ["--family", "WEST"]), ("chart-low-all", [low], []),
                                  ("chart-high", [high], []), ("chart-mixed-free", [low, high], ["--scales", "free"]),
                                  ("chart-panels", [args.input], ["--panels", "population", "--scales", "free"])):
        axes[name] = os.path.join(out, name + ".svg")
        run(args.zelk, "chart", *common, *options, "-o", axes[name], *inputs)
    chart_log = os.path.join(out, "chart-log.svg")
    run(args.zelk, "chart", *common, "--scale", "log", "-o", chart_log, low, high)
    many, many_page = os.path.join(out, "twenty.csv"), os.path.join(out, "twenty.html")
    write_many_csv(many, args.input, 20)
    run(args.zelk, "report", "--html", *common, "-o", many_page, many)
    single_page = os.path.join(out, "single.html")
    run(args.zelk, "report", "--html", *common, "-o", single_page, os.path.join(args.tables, "CHILD1.DAT"))
    levels_page = os.path.join(out, "levels.html")
    run(args.zelk, "report", "--html", *common, "-o", levels_page, low, high, args.input)
    with open(estimates, newline="", encoding="utf-8") as f:
        reader = csv.DictReader(f)
        # The identifiers stand between the population's number and its title.
        identifier_names = reader.fieldnames[1:reader.fieldnames.index("title")]
        rows = list(reader)

    browser = cdp.Browser(chromium)
    try:
        browser.open_page()
        failures = check_page(browser, pathlib.Path(page).as_uri(), rows, identifier_names, out)
        titles = [s["title"] for s in json.loads(browser.evaluate(
            "JSON.stringify([...document.querySelectorAll('section.population h2')].map(h => ({title: h.textContent})))"))]
        browser.load(pathlib.Path(single_page).as_uri())
        single_title = json.loads(browser.evaluate(
            "JSON.stringify(document.querySelector('section.population h2').textContent)"))
        failures += check_print(browser, pathlib.Path(page).as_uri(), titles, out)
        for name, path in (("report", page), ("levels", levels_page), ("twenty", many_page)):
            failures += check_print_widths(browser, pathlib.Path(path).as_uri(), out, name)
            failures += check_widths(browser, pathlib.Path(path).as_uri(), out, name)
        for path in (page, many_page):
            failures += check_overview(browser, pathlib.Path(path).as_uri())
        browser.load(pathlib.Path(many_page).as_uri())
        many_titles = json.loads(browser.evaluate(
            "JSON.stringify([...document.querySelectorAll('section.population h2')].map(h => h.textContent))"))
        failures += check_print(browser, pathlib.Path(many_page).as_uri(), many_titles, out, "twenty")
        failures += check_print(browser, pathlib.Path(single_page).as_uri(), [single_title], out, "single")
        failures += check_chart(browser, pathlib.Path(chart).as_uri(), rows, identifier_names, out)
        for name, path in axes.items():
            failures += check_axes(browser, pathlib.Path(path).as_uri(), name, out)
        failures += check_log_scale(browser, pathlib.Path(chart_log).as_uri(), out)
    finally:
        browser.close()
    for failure in failures:
        print("FAIL:", failure)
    print("screenshots in", out)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
