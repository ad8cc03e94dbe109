#!/usr/bin/env python3
"""The report page and the SVG chart in a real browser.

zelk estimates the sample CSV, writes its report page and its chart; headless Chromium then
loads each: no console error and no request outside the file; every figure the page shows
equals the CSV's estimate rounded as the report rounds it; the page fits a phone's width and
prints one population to a page; the chart has one series per estimated population and one
point per estimate inside its table. Screenshots are kept in the output folder.
"""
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
ESTIMATE_COLUMNS = (
    "title,enumeration_date,sex,mean_age,mean_age_default,data_type,life_tables,family,equations,age_group,"
    "x,P,S,D,k,q,t,reference_date,level,e0,q1,q4_1,q5,status,message"
).split(",")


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
        return "above table" if row["status"] == "above_table" else "below table"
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

    # A phone: nothing wider than the screen but the tables, which scroll in their boxes.
    browser.set_width(390, 844, mobile=True)
    browser.load(url)
    wide = browser.evaluate("document.documentElement.scrollWidth")
    if wide > 391:
        failures.append("the page is %d pixels wide on a 390-pixel phone" % wide)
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
    with open(estimates, newline="", encoding="utf-8") as f:
        reader = csv.DictReader(f)
        identifier_names = [n for n in reader.fieldnames if n not in ESTIMATE_COLUMNS]
        rows = list(reader)

    browser = cdp.Browser(chromium)
    try:
        browser.open_page()
        failures = check_page(browser, pathlib.Path(page).as_uri(), rows, identifier_names, out)
        failures += check_chart(browser, pathlib.Path(chart).as_uri(), rows, identifier_names, out)
    finally:
        browser.close()
    for failure in failures:
        print("FAIL:", failure)
    print("screenshots in", out)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
