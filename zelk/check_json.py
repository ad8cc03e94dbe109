#!/usr/bin/env python3
"""zelk estimate's JSON is valid JSON and holds the same content as its CSV.

    check_json.py ZELK DATA_DIR
"""
import csv
import io
import json
import math
import subprocess
import sys

zelk, data = sys.argv[1], sys.argv[2]
inputs = [f"{data}/regions.csv", f"{data}/CHILD2.DAT", "-"]
# A population that fails its checks, one titled with a quote, a comma and a control byte, and
# one with a very long name.
long_name = 'Long, ""quoted"" name ' * 1500
groups = ["15-19", "20-24", "25-29", "30-34", "35-39", "40-44", "45-49"]
failing = ("region,age_group,month,year,sex,women,ceb,surviving,title\n" +
           "".join(f'"X, ""q""",{g},13,1980,3,1000,500,450,\n' for g in groups) +
           "".join(f'Y,{g},7,1980,3,1000,500,450,"T\x01 ""q"", x"\n' for g in groups) +
           # A quoted region name of over 30,000 characters: its rows outgrow any buffer sized for
           # usual ones.
           "".join(f'"{long_name}",{g},7,1980,3,1000,500,450,\n' for g in groups))


def run(output_format):
    p = subprocess.run([zelk, "estimate", "--tables", data, "-f", output_format] + inputs,
                       input=failing.encode(), capture_output=True)
    assert p.returncode == 1, (p.returncode, p.stderr)
    return p.stdout.decode()


populations = json.loads(run("json"))
rows = list(csv.DictReader(io.StringIO(run("csv"), newline="")))
identifiers = ["population", "region", "data_set"]

flat = []
for p in populations:
    assert p["status"] in ("ok", "error"), p["status"]
    if p["status"] == "error":
        assert p["estimates"] == [] and p["message"]
        flat.append({k: v for k, v in p.items() if k != "estimates"})
        continue
    assert len(p["estimates"]) == 63
    for e in p["estimates"]:
        row = {k: v for k, v in p.items() if k not in ("estimates", "status")}
        row.update(e)
        flat.append(row)
assert len(flat) == len(rows), (len(flat), len(rows))


def same(json_value, csv_text):
    if json_value is None:
        return csv_text == ""
    if isinstance(json_value, bool):
        return csv_text == ("TRUE" if json_value else "FALSE")
    if isinstance(json_value, (int, float)):
        return math.isclose(float(csv_text), json_value, rel_tol=0, abs_tol=0)
    return csv_text == json_value


for j, c in zip(flat, rows):
    for column, text in c.items():
        assert same(j.get(column), text), (column, j.get(column), text)
print(f"{len(populations)} populations, {len(rows)} rows: JSON and CSV agree")
