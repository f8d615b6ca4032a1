#!/usr/bin/env python3
"""Writes a CSV trial table (make_table's) again as a JSON file as jsPsych writes one (an array
of objects, numbers as numbers, NA as null) and as an Excel workbook (texts as shared strings,
numbers as numbers), so that the batch run's memory is measured on each format.
Usage: table_formats.py TABLE.csv OUT.json OUT.xlsx"""
import csv
import json
import sys
import zipfile
from xml.sax.saxutils import escape

source, json_path, xlsx_path = sys.argv[1:4]
with open(source, newline="") as f:
    rows = list(csv.reader(f))
header, body = rows[0], rows[1:]


def value(text):
    if text == "NA":
        return None
    try:
        number = float(text)
    except ValueError:
        return text
    return int(number) if number.is_integer() and "." not in text else number


with open(json_path, "w") as f:
    f.write("[")
    for k, row in enumerate(body):
        f.write(("," if k else "") + json.dumps(dict(zip(header, map(value, row))),
                                                separators=(",", ":")))
    f.write("]")

strings, index = [], {}


def shared(text):
    if text not in index:
        index[text] = len(strings)
        strings.append(text)
    return index[text]


def column(k):
    name = ""
    k += 1
    while k:
        k, r = divmod(k - 1, 26)
        name = chr(65 + r) + name
    return name


with zipfile.ZipFile(xlsx_path, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", "<Types/>")
    z.writestr("xl/workbook.xml", '<workbook xmlns:r="r"><sheets>'
               '<sheet name="Trials" sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr("xl/_rels/workbook.xml.rels", '<Relationships><Relationship Id="rId1" '
               'Target="worksheets/sheet1.xml"/></Relationships>')
    with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as part:
        part.write(b"<worksheet><sheetData>")
        for r, row in enumerate(rows, start=1):
            cells = []
            for k, text in enumerate(row):
                v = value(text) if r > 1 else text
                ref = "%s%d" % (column(k), r)
                if v is None:
                    continue
                if isinstance(v, str):
                    cells.append('<c r="%s" t="s"><v>%d</v></c>' % (ref, shared(v)))
                else:
                    cells.append('<c r="%s"><v>%s</v></c>' % (ref, text))
            part.write(('<row r="%d">%s</row>' % (r, "".join(cells))).encode())
        part.write(b"</sheetData></worksheet>")
    z.writestr("xl/sharedStrings.xml", "<sst>" + "".join(
        "<si><t>%s</t></si>" % escape(s) for s in strings) + "</sst>")
