#!/bin/sh
# Tables written by the independent Python writer load and read back the same
# values through `bbbtool dump`.
#
# usage: independent_writer_test.sh BBBTOOL BBBWRITE_PY
#
# Two table files in one folder, so that each table must find its own file's
# pools; the second file puts its pools before its tables and lists a table's
# columns in another order than its column map. The expected rows below follow
# from the cell rules: a Float column reads a float ({"f32": x} compares after
# rounding to float32), a Double column the float's 7-digit decimal value.
set -eu

BBBTOOL=$1
BBBWRITE=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
mkdir "$WORK/tables"

# File 1: the two string-id tables the load needs, and a text column whose pool
# starts with a byte-order mark and holds a character outside the BMP.
cat >"$WORK/client.json" <<'EOF'
{
  "tables": [
    {"name": "igb_events", "number": 124,
     "columns": [{"name": "id", "kind": "Int"}, {"name": "dataStruct", "k": 2, "kind": "String"}],
     "rows": [[3, "\ufeffbom kept"], [4, "h\u20acllo \ud83d\ude00 world"], [5, "after"], [6, ""]]},
    {"name": "global_setting", "number": 11,
     "columns": [{"name": "id", "kind": "String"}, {"name": "value", "k": 1, "kind": "Float"}],
     "rows": [["battleSpeed", 1.5], ["maxLevel", 80]]},
    {"name": "panel", "number": 38,
     "columns": [{"name": "id", "kind": "String"}, {"name": "path", "k": 2, "kind": "String"},
                 {"name": "isLua", "k": 3, "kind": "Int"}],
     "rows": [["LoginPanel", "UI/Login", 1]]}
  ]
}
EOF

# File 2: numbers, arrays, two-dimensional arrays and objects.
cat >"$WORK/battle.json" <<'EOF'
{
  "poolsFirst": true,
  "tables": [
    {"name": "skill_condition", "number": 8,
     "columns": [{"name": "id", "kind": "Int"},
                 {"name": "chance", "k": 7, "kind": "Float"},
                 {"name": "targetSide", "k": 2, "kind": "Int"},
                 {"name": "targetType", "k": 3, "kind": "IntArray2D"},
                 {"name": "targetCount", "k": 4, "kind": "Int"},
                 {"name": "conditionType", "k": 5, "kind": "Int"},
                 {"name": "conditionValue", "k": 6, "kind": "Double"}],
     "rows": [[1, 0.25, 2, [[1, 2], [], [3]], 7, 3, 0.1],
              [2, 7, -1, [], {"tag": 0, "value": 5}, 0, 1.23456789],
              [1, {"tag": 0, "value": 9}, 9, [[-4, 2.5, "x"]], 1, 1, 7],
              [3, 1.5, 0, [[]], 0, 0, {"tag": 9, "value": 1}]]},
    {"name": "skill_base_skin", "number": 314,
     "columns": [{"name": "id", "kind": "Int"},
                 {"name": "skillAction", "k": 1, "kind": "StringArray1D"},
                 {"name": "warningEffect", "k": 2, "kind": "StringArray2D"}],
     "rows": [[10, ["walk", -5, null, 1.5, "\ud83d\ude00"], [["a", "bc"], [], ["de"]]]]},
    {"name": "soul_part", "number": 151,
     "columns": [{"name": "id", "kind": "Int"},
                 {"name": "resolve", "k": 1, "kind": "Int"},
                 {"name": "dressCondition", "k": 2, "kind": "StringIntObject"},
                 {"name": "pieceItem", "k": 3, "kind": "StringIntObject"},
                 {"name": "attr", "k": 4, "kind": "StringFloatObject"},
                 {"name": "suitAttr", "k": 5, "kind": "Float"},
                 {"name": "skill", "k": 6, "kind": "Int"},
                 {"name": "level", "k": 7, "kind": "Int"}],
     "rows": [[20, 3, {"lv": 10, "star": 2}, {"x": 2.5, "y": "s", "z": 4}, {"hp": 0.1, "atk": 4}, 0.5, 7001, 1],
              [21, 0, {}, {}, {}, 0, 0, 0]]},
    {"name": "level_param2", "number": 246,
     "columns": [{"name": "id", "kind": "Int"}, {"name": "data", "k": 2, "kind": "FloatArray1D"}],
     "rows": [[1, [0.1, 2, 1.23456789]], [2, []]]},
    {"name": "level_param3", "number": 310,
     "columns": [{"name": "id", "kind": "Int"}, {"name": "data", "k": 1, "kind": "FloatArray2D"}],
     "rows": [[1, [[0.5, 1], [], [-2.25]]]]}
  ]
}
EOF

python3 "$BBBWRITE" "$WORK/client.json" "$WORK/tables/client.bbb"
python3 "$BBBWRITE" "$WORK/battle.json" "$WORK/tables/battle.bbb"

# Each case: the dump arguments, then the expected rows, one JSON object a line.
cat >"$WORK/cases.json" <<'EOF'
[
  {"args": ["--table", "igb_events"],
   "rows": [{"id": 3, "dataStruct": "\ufeffbom kept"},
            {"id": 4, "dataStruct": "h\u20acllo \ud83d\ude00 world"},
            {"id": 5, "dataStruct": "after"},
            {"id": 6, "dataStruct": ""}]},
  {"args": ["--table", "skill_condition"],
   "rows": [{"id": 1, "chance": {"f32": 0.25}, "targetSide": 2, "targetType": [[1, 2], [], [3]],
             "targetCount": 7, "conditionType": 3, "conditionValue": 0.1},
            {"id": 2, "chance": {"f32": 7.0}, "targetSide": -1, "targetType": [],
             "targetCount": 5, "conditionType": 0, "conditionValue": 1.234568},
            {"id": 1, "chance": {"f32": 0.0}, "targetSide": 9, "targetType": [[-4, 0, 1]],
             "targetCount": 1, "conditionType": 1, "conditionValue": 7.0},
            {"id": 3, "chance": {"f32": 1.5}, "targetSide": 0, "targetType": [[]],
             "targetCount": 0, "conditionType": 0, "conditionValue": 0.0}]},
  {"args": ["--table", "skill_condition", "--id", "1"],
   "rows": [{"id": 1, "chance": {"f32": 0.25}, "targetSide": 2, "targetType": [[1, 2], [], [3]],
             "targetCount": 7, "conditionType": 3, "conditionValue": 0.1}]},
  {"args": ["--table", "skill_base_skin", "--id", "10"],
   "rows": [{"id": 10, "skillAction": ["walk", "-5", null, "1.5", "\ud83d\ude00"],
             "warningEffect": [["a", "bc"], [], ["de"]]}]},
  {"args": ["--table", "soul_part"],
   "rows": [{"id": 20, "resolve": 3, "dressCondition": {"lv": 10, "star": 2},
             "pieceItem": {"x": 0, "y": 0, "z": 4}, "attr": {"hp": {"f32": 0.1}, "atk": {"f32": 4.0}},
             "suitAttr": {"f32": 0.5}, "skill": 7001, "level": 1},
            {"id": 21, "resolve": 0, "dressCondition": {}, "pieceItem": {}, "attr": {},
             "suitAttr": {"f32": 0.0}, "skill": 0, "level": 0}]},
  {"args": ["--table", "level_param2"],
   "rows": [{"id": 1, "data": [{"f32": 0.1}, {"f32": 2.0}, {"f32": 1.234568}]},
            {"id": 2, "data": []}]},
  {"args": ["--table", "level_param3", "--id", "1"],
   "rows": [{"id": 1, "data": [[{"f32": 0.5}, {"f32": 1.0}], [], [{"f32": -2.25}]]}]}
]
EOF

python3 - "$BBBTOOL" "$WORK/tables" "$WORK/cases.json" <<'EOF'
import json, struct, subprocess, sys

tool, folder, cases_path = sys.argv[1:4]

def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]

def same(expected, actual):
    if isinstance(expected, dict) and set(expected) == {"f32"}:
        return isinstance(actual, (int, float)) and not isinstance(actual, bool) \
            and f32(actual) == f32(expected["f32"])
    if isinstance(expected, dict):
        return isinstance(actual, dict) and expected.keys() == actual.keys() \
            and all(same(expected[k], actual[k]) for k in expected)
    if isinstance(expected, list):
        return isinstance(actual, list) and len(expected) == len(actual) \
            and all(same(e, a) for e, a in zip(expected, actual))
    if isinstance(expected, (int, float)) and not isinstance(expected, bool):
        return isinstance(actual, (int, float)) and not isinstance(actual, bool) and expected == actual
    return expected == actual

failures = 0
for case in json.load(open(cases_path, encoding="utf-8")):
    command = [tool, "dump", folder] + case["args"]
    run = subprocess.run(command, capture_output=True, text=True, encoding="utf-8")
    label = " ".join(case["args"])
    if run.returncode != 0:
        print(f"FAIL {label}: exit {run.returncode}\n{run.stderr}")
        failures += 1
        continue
    rows = [json.loads(line) for line in run.stdout.splitlines() if line.strip()]
    if len(rows) != len(case["rows"]) or not all(same(e, a) for e, a in zip(case["rows"], rows)):
        print(f"FAIL {label}:\n  expected {json.dumps(case['rows'])}\n  got      {json.dumps(rows)}")
        failures += 1
    else:
        print(f"ok   {label}")
sys.exit(1 if failures else 0)
EOF
