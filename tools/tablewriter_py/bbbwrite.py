#!/usr/bin/env python3
"""Writes one .bbb table file from a small JSON description.

A second, independent writer of the table format (standard library only), so
that the client's loader is checked against files it did not write itself.

Description:

    {
      "poolsFirst": false,                 optional: pool blocks before the tables
      "tables": [
        {
          "name": "skill_condition",
          "number": 8,                     table number T (optional when every
                                           column has an explicit "metaId")
          "columns": [
            {"name": "id", "kind": "Int"},             first column: the id,
                                                       meta id T*100000+1
            {"name": "chance", "k": 7, "kind": "Float"},   meta id T*100000+1000+k
            {"name": "x", "metaId": 42, "kind": "Int", "ret_t": 1}
          ],
          "rows": [[1, 0.25], ...]           one value per column, in column order
        }
      ]
    }

Cells by kind:
  Int, Float, Double   number cell (6 bytes): a JSON integer is written with tag
                       1 (int32), a JSON fraction with tag 2 (float32); Int takes
                       integers only. {"tag": n, "value": v} writes tag n and the
                       int32 v as they are.
  String               string cell (8 bytes): start and length of the text in
                       UTF-16 code units of the file's text pool.
  *Array1D             reference (4 bytes) to a run of poly values.
  *Array2D             reference to a run of "array1d" rows, each a run of
                       poly values.
  String*Object        reference to a run of "kvpair" entries; a JSON object, or
                       a list of [key, value] pairs (keys may then repeat).
Poly values: integer -> t -2, i the integer; fraction -> t -1, i its entry in
the "float" pool; string -> t its start, i its length; null -> t -3.

Every file carries exactly one block of each of the five pools, empty ones
included, which the loader relies on to find a table's pools.
"""

import argparse
import json
import struct
import sys

NUMBER_KINDS = {"Int", "Float", "Double"}
ARRAY_KINDS = {"IntArray1D", "FloatArray1D", "StringArray1D"}
ARRAY2D_KINDS = {"IntArray2D", "FloatArray2D", "StringArray2D"}
OBJECT_KINDS = {"StringIntObject", "StringFloatObject", "StringStringObject"}
ALL_KINDS = NUMBER_KINDS | {"String"} | ARRAY_KINDS | ARRAY2D_KINDS | OBJECT_KINDS

# Value-type codes written into each descriptor's ret_t; the loader passes them
# on and never interprets them.
RET_T = {"Int": 1, "Float": 2, "Double": 3, "String": 4}
RET_T.update({k: 5 for k in ARRAY_KINDS})
RET_T.update({k: 6 for k in ARRAY2D_KINDS})
RET_T.update({k: 7 for k in OBJECT_KINDS})

INT32_MIN, INT32_MAX = -(2**31), 2**31 - 1
UINT16_MAX = 0xFFFF


class FormatError(Exception):
    pass


def cell_size(kind):
    if kind in NUMBER_KINDS:
        return 6
    if kind == "String":
        return 8
    return 4


def is_int(v):
    return isinstance(v, int) and not isinstance(v, bool)


def check_int32(v, what):
    if not is_int(v) or not INT32_MIN <= v <= INT32_MAX:
        raise FormatError(f"{what}: {v!r} is not an int32")
    return v


def check_uint16(v, what):
    if not 0 <= v <= UINT16_MAX:
        raise FormatError(f"{what}: {v} does not fit 16 bits")
    return v


class Pools:
    """The five pools of one file, filled as the cells are written."""

    def __init__(self):
        self.text = []         # the texts of the text pool, in order
        self.text_units = 0    # its length in UTF-16 code units
        self.floats = []       # float pool entries
        self.polyvalues = []   # (t, i)
        self.array1d = []      # (headIndex, length)
        self.kvpairs = []      # (keyStart, keyLength, t, i)

    def add_text(self, s):
        start = self.text_units
        units = len(s.encode("utf-16-le")) // 2
        self.text.append(s)
        self.text_units += units
        return start, units

    def add_float(self, f):
        self.floats.append(f)
        return len(self.floats) - 1

    def poly(self, v, what):
        if v is None:
            return (-3, 0)
        if is_int(v):
            return (-2, check_int32(v, what))
        if isinstance(v, float):
            return (-1, self.add_float(v))
        if isinstance(v, str):
            return self.add_text(v)
        raise FormatError(f"{what}: {v!r} is no poly value")

    def add_array(self, values, what):
        if not isinstance(values, list):
            raise FormatError(f"{what}: expected a list")
        if not values:
            return (0, 0)
        encoded = [self.poly(v, what) for v in values]
        head = len(self.polyvalues)
        self.polyvalues.extend(encoded)
        return (check_uint16(head, what), check_uint16(len(encoded), what))

    def add_array2d(self, rows, what):
        if not isinstance(rows, list):
            raise FormatError(f"{what}: expected a list of lists")
        if not rows:
            return (0, 0)
        refs = [self.add_array(row, what) for row in rows]
        head = len(self.array1d)
        self.array1d.extend(refs)
        return (check_uint16(head, what), check_uint16(len(refs), what))

    def add_object(self, obj, what):
        if isinstance(obj, dict):
            pairs = list(obj.items())
        elif isinstance(obj, list) and all(isinstance(p, list) and len(p) == 2 for p in obj):
            pairs = obj
        else:
            raise FormatError(f"{what}: expected an object or a list of [key, value] pairs")
        if not pairs:
            return (0, 0)
        entries = []
        for key, value in pairs:
            if not isinstance(key, str):
                raise FormatError(f"{what}: object key {key!r} is no string")
            start, units = self.add_text(key)
            t, i = self.poly(value, what)
            entries.append((check_uint16(start, what), check_uint16(units, what), t, i))
        head = len(self.kvpairs)
        self.kvpairs.extend(entries)
        return (check_uint16(head, what), check_uint16(len(entries), what))

    def blocks(self):
        yield "float", b"".join(struct.pack("<f", f) for f in self.floats)
        yield "polyvalue", b"".join(struct.pack("<ii", t, i) for t, i in self.polyvalues)
        yield "array1d", b"".join(struct.pack("<HH", h, n) for h, n in self.array1d)
        yield "kvpair", b"".join(struct.pack("<IIii", s, n, t, i) for s, n, t, i in self.kvpairs)
        yield "text", "".join(self.text).encode("utf-8", "surrogatepass")


def number_cell(value, kind, what):
    if isinstance(value, dict):
        tag = value.get("tag")
        raw = value.get("value", 0)
        if not is_int(tag) or not 0 <= tag <= UINT16_MAX:
            raise FormatError(f"{what}: tag {tag!r} is no uint16")
        return struct.pack("<Hi", tag, check_int32(raw, what))
    if is_int(value):
        return struct.pack("<Hi", 1, check_int32(value, what))
    if isinstance(value, float) and kind != "Int":
        return struct.pack("<Hf", 2, value)
    raise FormatError(f"{what}: {value!r} is no {kind} value")


def write_cell(value, kind, pools, what):
    if kind in NUMBER_KINDS:
        return number_cell(value, kind, what)
    if kind == "String":
        if not isinstance(value, str):
            raise FormatError(f"{what}: {value!r} is no string")
        start, units = pools.add_text(value) if value else (0, 0)
        return struct.pack("<ii", start, units)
    if kind in ARRAY_KINDS:
        return struct.pack("<HH", *pools.add_array(value, what))
    if kind in ARRAY2D_KINDS:
        return struct.pack("<HH", *pools.add_array2d(value, what))
    return struct.pack("<HH", *pools.add_object(value, what))


def meta_id(table, column, position):
    if "metaId" in column:
        return check_int32(column["metaId"], f"{table['name']}.{column.get('name')} metaId")
    number = table.get("number")
    if not is_int(number):
        raise FormatError(f"table {table['name']}: no table number for column {column.get('name')}")
    if "k" in column:
        return number * 100000 + 1000 + column["k"]
    if position == 0:
        return number * 100000 + 1
    raise FormatError(f"{table['name']}.{column.get('name')}: needs k or metaId")


def table_block(table, pools):
    name = table.get("name")
    columns = table.get("columns") or []
    if not isinstance(name, str) or not columns:
        raise FormatError("a table needs a name and at least one column")
    descriptors = []
    start = 0
    for position, column in enumerate(columns):
        kind = column.get("kind")
        if kind not in ALL_KINDS:
            raise FormatError(f"{name}.{column.get('name')}: unknown kind {kind!r}")
        size = cell_size(kind)
        descriptors.append((start, size, column.get("ret_t", RET_T[kind]), meta_id(table, column, position)))
        start += size
    rows = bytearray()
    for r, row in enumerate(table.get("rows", [])):
        if len(row) != len(columns):
            raise FormatError(f"{name} row {r}: {len(row)} values for {len(columns)} columns")
        for value, column in zip(row, columns):
            rows += write_cell(value, column["kind"], pools, f"{name} row {r} column {column.get('name')}")
    header = struct.pack("<i", len(columns)) + b"".join(struct.pack("<iiii", *d) for d in descriptors)
    return block(name, header, bytes(rows))


def block(name, header, data):
    encoded = name.encode("utf-8")
    return struct.pack("<i", len(encoded)) + encoded + header + struct.pack("<i", len(data)) + data


def write_file(description):
    pools = Pools()
    tables = [table_block(t, pools) for t in description.get("tables", [])]
    pool_blocks = [block(name, struct.pack("<i", 0), data) for name, data in pools.blocks()]
    ordered = pool_blocks + tables if description.get("poolsFirst") else tables + pool_blocks
    return b"".join(ordered)


def main(argv):
    parser = argparse.ArgumentParser(description="Write a .bbb table file from a JSON description.")
    parser.add_argument("source", help="the JSON description")
    parser.add_argument("output", help="the .bbb file to write")
    args = parser.parse_args(argv)
    try:
        with open(args.source, encoding="utf-8") as f:
            description = json.load(f)
        data = write_file(description)
    except (OSError, ValueError, FormatError) as e:
        print(f"bbbwrite: {args.source}: {e}", file=sys.stderr)
        return 1
    with open(args.output, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
