#!/usr/bin/env python3
"""Writes the table fuzzer's seeds into FOLDER: hostile workbooks and JSON files (decompression
bombs, cells in the last column, nesting far beyond a table's, keys given twice) and plain
tables. A seed's first byte chooses the file's name: 0 .json, 1 .xlsx, 2 .csv.
Usage: make_table_seeds.py FOLDER"""
import io
import os
import sys
import zipfile

folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)


def workbook(sheet, strings=None, cut=None):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("[Content_Types].xml", "<Types/>")
        z.writestr("xl/workbook.xml", '<workbook xmlns:r="r"><sheets>'
                   '<sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels", '<Relationships><Relationship Id="rId1" '
                   'Target="worksheets/sheet1.xml"/></Relationships>')
        z.writestr("xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + sheet +
                   "</sheetData></worksheet>")
        if strings is not None:
            z.writestr("xl/sharedStrings.xml", "<sst>" + strings + "</sst>")
    data = out.getvalue()
    return data[:cut] if cut else data


def cell(ref, text):
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, text)


header = '<row r="1">' + cell("A1", "subject") + cell("B1", "condition") + cell("C1", "rt") + "</row>"
rows = "".join('<row r="%d">%s%s<c r="C%d"><v>%d</v></c></row>'
               % (r, cell("A%d" % r, "s%d" % (r % 3)), cell("B%d" % r, ("X", "Y", "XY")[r % 3]), r,
                  300 + r) for r in range(2, 40))
seeds = {
    "json-deep": b"\0" + b'[{"subject":"a","condition":"X","rt":1,"r":' + b"[" * 8000 + b"]" * 8000 + b"}]",
    "json-key-twice": b"\0" + b'[{"subject":"a","condition":"X","rt":1,"rt":2}]',
    "json-key-twice-nested": b"\0" + b'[{"rt":1,"t":{"a":1,"a":[2,{"b":1}]}}]',
    "json-new-key-per-row": b"\0" + ("[" + ",".join('{"subject":"a","k%d":%d}' % (i, i)
                                                     for i in range(500)) + "]").encode(),
    "json-number-overflow": b"\0" + b'[{"subject":"a","condition":"X","rt":1e999}]',
    "json-trials": b"\0" + ("[" + ",".join('{"subject":"s%d","condition":"%s","rt":%d.5}'
                                           % (i % 3, ("X", "Y", "XY")[i % 3], 300 + i)
                                           for i in range(60)) + "]").encode(),
    "xlsx-inflated": b"\1" + workbook(header + '<row r="2"><c r="A2"><v>' + "7" * (8 << 20) +
                                      "</v></c></row>"),
    "xlsx-last-column": b"\1" + workbook(header + "".join(
        '<row r="%d"><c r="XFD%d"><v>1</v></c></row>' % (r, r) for r in range(2, 200))),
    "xlsx-shared-strings": b"\1" + workbook(header, "<si><t>x</t></si>" * 200000),
    "xlsx-trials": b"\1" + workbook(header + rows),
    "xlsx-cut-short": b"\1" + workbook(header + rows, cut=700),
    "csv-trials": b"\2" + ("subject,condition,rt\n" + "".join(
        "s%d,%s,%d\n" % (i % 3, ("X", "Y", "XY")[i % 3], 300 + i) for i in range(60))).encode(),
}
for name, data in seeds.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
