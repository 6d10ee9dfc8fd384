#!/usr/bin/python3
"""Writes the workbooks the import tests read (run by hand when they change):
the column table of table.csv as .xls and .xlsx, an ELECTROTEST sheet, and damaged
workbooks."""
import openpyxl
import xlwt

TABLE = [["a", "m", "n", "rho"], [0, 10, 20, 105.5], [10, 20, 30, 98.25], [20, 30, 40, "*"]]
ELECTROTEST = [
    ["Survey", "", "", "", "", "", "", ""],
    ["C1", "C2", "P1", "P2", "U/I", "Err.U/I", "M1", "M2"],
    [1, 2, 3, 4, 10.0, 1.0, 5.0, 7.5],
    [2, 3, 4, 5, -2.0, 0.2, 6.0, 8.0],
    [3, 4, 5, 6, 4.0, 4.0, "x", 9.0],
    ["", "", "", "", "", "", "", ""],
]


def write_xls(rows, name):
    book = xlwt.Workbook()
    sheet = book.add_sheet("Sheet1")
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v != "":
                sheet.write(r, c, v)
    book.save(name)


def write_xlsx(rows, name):
    book = openpyxl.Workbook()
    sheet = book.active
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v != "":
                sheet.cell(row=r + 1, column=c + 1, value=v)
    book.save(name)


with open("table.csv", "w") as f:
    for row in TABLE:
        f.write(",".join(str(v) for v in row) + "\r\n")
write_xls(TABLE, "table.xls")
write_xlsx(TABLE, "table.xlsx")
write_xls(ELECTROTEST, "electrotest.xls")

# Damaged workbooks: a sheet that unpacks to 1000 times its packed size, a sheet whose
# directory claims 1 GB, and the first half of a workbook.
import struct
import zipfile

with zipfile.ZipFile("table.xlsx") as good, zipfile.ZipFile("bomb.xlsx", "w", zipfile.ZIP_DEFLATED) as bomb:
    for item in good.infolist():
        data = good.read(item.filename)
        if item.filename == "xl/worksheets/sheet1.xml":
            data = data.replace(b"</worksheet>", b" " * (16 << 20) + b"</worksheet>")
        bomb.writestr(item.filename, data)

raw = bytearray(open("table.xlsx", "rb").read())
name = b"xl/worksheets/sheet1.xml"
at = raw.find(b"PK\x01\x02")
while at >= 0:
    n = struct.unpack_from("<H", raw, at + 28)[0]
    if raw[at + 46:at + 46 + n] == name:
        struct.pack_into("<I", raw, at + 24, 1 << 30)
    at = raw.find(b"PK\x01\x02", at + 4)
open("claims1gb.xlsx", "wb").write(raw)
open("truncated.xlsx", "wb").write(open("table.xlsx", "rb").read()[:2000])
open("truncated.xls", "wb").write(open("table.xls", "rb").read()[:3000])

# A sheet that declares 0 columns and 134 M rows: its DIMENSIONS record (type 0x0200,
# 14 bytes: first row, last row + 1, first column, last column + 1, reserved).
raw = bytearray(open("table.xls", "rb").read())
at = raw.find(b"\x00\x02\x0e\x00")
struct.pack_into("<IIHH", raw, at + 4, 0, 134217728, 0, 0)
open("rows134m.xls", "wb").write(raw)

# A list of allocation sectors that never ends: the header claims 0x7FFFFFFF sectors of
# that list, starting at an added sector 10 that names sector 8 (the allocation sector)
# in every slot and itself as the next one. The import's earlier library followed it
# and grew without bound (2 GB in 15 s until stopped).
raw = bytearray(open("table.xls", "rb").read())
raw += struct.pack("<127I", *([8] * 127)) + struct.pack("<I", 10)
struct.pack_into("<II", raw, 0x44, 10, 0x7FFFFFFF)
open("runaway.xls", "wb").write(raw)
