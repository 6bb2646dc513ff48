#!/usr/bin/env python3
"""Validates the profiles Torvane writes against the installed profile schema
with a real validator: torvane-cli's download (against the built-in
simulator), its decode of a whole reply, of a short one and of one holding a
value the field checks refuse, the backups of a
download and an upload, and, when the window's tests are given, the window's
Save Settings File. Then holds the schema to the profile reader on a table of
valid and invalid profiles: where the two disagree, the case says so.

Usage: profile-schema-test.py SCHEMA TORVANE_CLI [WINDOW_MENU_TESTS]
"""
import json
import os
import pathlib
import subprocess
import sys

import schemacheck

schema_path = sys.argv[1]
window_tests = sys.argv[3] if len(sys.argv) > 3 else None
checks = schemacheck.Checks(sys.argv[2])
check, run, scratch, env, cli = checks.check, checks.run, checks.scratch, checks.env, checks.cli
validator = schemacheck.validator(schema_path)


def schema_errors(document):
    return schemacheck.errors(validator, document)


memory = scratch / "memory.bin"


# What Torvane writes: a download from factory settings, an upload of an
# edited copy (which keeps a download set and the profile it sends), a
# second download that then holds guests with a free slot between them, the
# decode of a whole reply and of one cut short.
sim = ["--port", "sim", "--sim-memory", str(memory)]
run("download", *sim, "-o", "download.json", "--raw", "reply.bin")
edited = json.loads((scratch / "download.json").read_text())
edited.update(admin="5550123456", guests=["5550001", "", "5550003"], setHour="7")
(scratch / "edited.json").write_text(json.dumps(edited))
run("upload", *sim, "edited.json", "--changes-only")
run("download", *sim, "-o", "download-guests.json")
with open(scratch / "decode.json", "w") as out:
    run("decode", "reply.bin", stdout=out)
reply = (scratch / "reply.bin").read_bytes()
start = reply.index(b"#GPRS2#") + len(b"#GPRS2#")
(scratch / "short.bin").write_bytes(reply[:start + 600] + b"END")
with open(scratch / "decode-short.json", "w") as out:
    run("decode", "short.bin", expect=3, stdout=out)
# A reply whose Set Hour (offset 1805 of the dump) the field checks refuse.
refused = bytearray(reply)
refused[start + 1805] = 99
(scratch / "refused.bin").write_bytes(bytes(refused))
with open(scratch / "decode-refused.json", "w") as out:
    run("decode", "refused.bin", expect=3, stdout=out)

written = {name: scratch / name for name in
           ["download.json", "download-guests.json", "decode.json", "decode-short.json",
            "decode-refused.json"]}
backups = sorted((scratch / "data" / "Torvane" / "backups").glob("*.json"))
for path in backups:
    written["backup " + path.name] = path
check(any(p.name.endswith("_download.json") for p in backups), "no download backup")
check(any(p.name.endswith("_upload.json") for p in backups), "no upload backup")

if window_tests:
    keep = scratch / "window"
    keep.mkdir()
    result = subprocess.run(
        [window_tests, "--gtest_filter=WindowMenuTest.SaveThenReopenRoundTripsTheWorkedExample"],
        env=dict(os.environ, TORVANE_KEEP_SAVED_PROFILE=str(keep / "saved.json")),
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    check(result.returncode == 0, "the window's save test failed:\n" + result.stdout[-2000:])
    check((keep / "saved.json").exists(), "the window's save test kept no profile")
    written["the window's Save Settings File"] = keep / "saved.json"

for name, path in written.items():
    if not path.exists():
        check(False, f"{name}: {path} was not written")
        continue
    document = json.loads(path.read_text())
    errors = schema_errors(document)
    check(not errors, f"{name} does not validate: {errors}")
short = json.loads((scratch / "decode-short.json").read_text())
check(short.get("shortDump") == 600, f"the short reply's profile: shortDump {short.get('shortDump')}")
marked = json.loads((scratch / "decode-refused.json").read_text()).get("refusedValues")
check(marked == ["setHour"], f"the refused reply's profile: refusedValues {marked}")
guests = json.loads((scratch / "download-guests.json").read_text())["guests"]
check(guests == ["5550001", "", "5550003"], f"the second download's guests: {guests}")

# The schema against the profile reader (torvane-cli diff reads a JSON
# object as a profile and exits 2 on one it refuses). Each case: the
# profile, then whether the reader and the schema take it.
worked = {"format": "torvane-profile", "version": 1, "admin": "55501234", "password": "80726",
          "relayOnTime": "00005", "ssm": True, "relayMsg": False, "setHour": "12",
          "guests": ["5550001", "5550002"]}
cases = [
    ("the worked example", worked, True, True),
    ("an empty object: every setting left out", {}, True, True),
    ("only guests", {"guests": ["5550001", "", "5550003"]}, True, True),
    ("250 guests", {"guests": ["5550001"] * 250}, True, True),
    ("a short dump's mark, 0", {"shortDump": 0}, True, True),
    ("a short dump's mark, 1815", {"shortDump": 1815}, True, True),
    ("values the field checks refuse: the reader takes them", {"setHour": "99", "admin": "x"},
     True, True),
    ("a wrong type: admin a number", {"admin": 55501234}, False, False),
    ("a wrong type: ssm a string", {"ssm": "true"}, False, False),
    ("a wrong type: relayMsg a number", {"relayMsg": 1}, False, False),
    ("a wrong type: guests a string", {"guests": "5550001"}, False, False),
    ("a wrong type: a guest a number", {"guests": [5550001]}, False, False),
    ("251 guests", {"guests": ["5550001"] * 251}, False, False),
    ("an unknown key", {"colour": "red"}, False, False),
    ("another format", {"format": "other"}, False, False),
    ("version 2", {"version": 2}, False, False),
    ("version 0", {"version": 0}, False, False),
    ("version as a string", {"version": "1"}, False, False),
    ("shortDump 1816", {"shortDump": 1816}, False, False),
    ("shortDump -1", {"shortDump": -1}, False, False),
    ("shortDump a string", {"shortDump": "5"}, False, False),
    ("a reply's values the checks refuse, marked", {"setHour": "99", "refusedValues": ["setHour"]},
     True, True),
    ("refusedValues a string", {"refusedValues": "setHour"}, False, False),
    ("refusedValues with a number", {"refusedValues": [3]}, False, False),
    ("not an object", [worked], False, False),
    ("guests with names", {"guests": ["5550001"], "guestNames": {"5550001": "Rossi, Anna"}},
     True, True),
    ("a name for a number not listed", {"guestNames": {"5550009": "Anna"}}, True, True),
    ("a named number with a letter", {"guestNames": {"555000x": "Anna"}}, False, False),
    ("a name a number", {"guestNames": {"5550001": 7}}, False, False),
    ("a name of 65 characters", {"guestNames": {"5550001": "a" * 65}}, False, False),
    ("names a list", {"guestNames": ["Anna"]}, False, False),
    # JSON Schema counts 1.0 as an integer; the reader wants the number
    # written as one.
    ("version 1.0", {"version": 1.0}, False, True),
    ("shortDump 5.0", {"shortDump": 5.0}, False, True),
]
for number, (name, document, reader_takes, schema_takes) in enumerate(cases):
    path = scratch / f"case{number}.json"
    path.write_text(json.dumps(document))
    result = subprocess.run([cli, "diff", str(path), str(path)], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    check(result.returncode in (0, 2), f"{name}: torvane-cli diff exited {result.returncode}")
    reader = result.returncode == 0
    valid = not schema_errors(document)
    check(reader == reader_takes,
          f"{name}: the reader {'takes' if reader else 'refuses'} it: {result.stderr.strip()}")
    check(valid == schema_takes, f"{name}: the schema {'takes' if valid else 'refuses'} it")

checks.end()
