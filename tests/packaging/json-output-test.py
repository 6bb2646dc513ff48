#!/usr/bin/env python3
"""Validates each --json output of the built torvane-cli against the schema
installed with the package: diff, doctor, guests, and the report of download,
upload (stopped, --changes-only, --dry-run, --verify) and verify, against the
built-in simulator, with a failing port among them. Then shows that the
schemas refuse the shapes torvane-cli wrote before its outputs carried values.

Usage: json-output-test.py SCHEMA_FOLDER TORVANE_CLI
"""
import json
import pathlib
import signal
import subprocess
import sys
import time

import schemacheck

folder = pathlib.Path(sys.argv[1])
checks = schemacheck.Checks(sys.argv[2])
check, run, scratch = checks.check, checks.run, checks.scratch
schemas = {name: schemacheck.validator(folder / f"{name}.schema.json")
           for name in ["diff", "ports-report", "doctor", "guests"]}
# The change is described in two schemas; the two must say the same.
defs = [json.loads((folder / f"{name}.schema.json").read_text())["$defs"]
        for name in ["diff", "ports-report"]]
check(all(defs[0][key] == defs[1][key] for key in ["change", "value"]),
      "diff and ports-report describe a change differently")

outputs = []


def validated(schema, what, document):
    problems = schemacheck.errors(schemas[schema], document)
    check(not problems, f"{what} does not validate against {schema}: {problems}")
    outputs.append((schema, what, document))
    return document


def json_run(schema, what, *args, expect=0):
    result = run(*args, "--json", expect=expect)
    try:
        document = json.loads(result.stdout)
    except json.JSONDecodeError:
        check(False, f"{what}: no JSON on stdout: {result.stdout!r}")
        return {}
    return validated(schema, what, document)


def port(report, index=0):
    return report.get("ports", [{}])[index]


memory = scratch / "memory.bin"
sim = ["--port", "sim", "--sim-memory", str(memory)]

# download from factory settings, writing every file a port can have.
report = json_run("ports-report", "download", "download", *sim, "-o", "factory.json", "--raw",
                  "reply.bin", "--trace", "download.trace")
files = port(report).get("files", {})
check(files.get("profile") == "factory.json" and files.get("raw") == "reply.bin"
      and files.get("trace") == "download.trace", f"download's files: {files}")
check(port(report).get("device", "") is None, f"sim's device: {port(report).get('device')}")
check(all(pathlib.Path(scratch / p).exists() for p in files.get("backups", ["none"])),
      f"download's backups: {files.get('backups')}")

factory = json.loads((scratch / "factory.json").read_text())
edited = dict(factory, setHour="7", guests=["5550001", "", "5550003"],
              guestNames={"5550001": "Anna Rossi"})
edited["ssm"] = not factory["ssm"]
(scratch / "edited.json").write_text(json.dumps(edited))

# diff, guests: offline.
diff = run("diff", "--json", "factory.json", "edited.json", expect=4)
changes = validated("diff", "diff", json.loads(diff.stdout))["changes"]
by_key = {change["key"]: change for change in changes}
check(by_key.get("guests[0]") == {"setting": "Guest 1", "key": "guests[0]", "from": "",
                                  "to": "5550001", "toName": "Anna Rossi"},
      f"diff's first guest: {by_key.get('guests[0]')}")
check(by_key.get("ssm", {}).get("from") is factory["ssm"], f"diff's ssm: {by_key.get('ssm')}")
json_run("guests", "guests", "guests", "edited.json")
doctor = subprocess.run([checks.cli, "doctor", "--json"], env=checks.env, stdout=subprocess.PIPE,
                        stderr=subprocess.PIPE, text=True)
check(doctor.returncode in (0, 1), f"doctor exited {doctor.returncode}: {doctor.stderr}")
validated("doctor", "doctor", json.loads(doctor.stdout))

# verify with differences, then the dry runs: with the device read and without.
report = json_run("ports-report", "verify with differences", "verify", *sim, "edited.json",
                  expect=4)
check(port(report).get("outcome") == "different" and len(port(report).get("changes", [])) == 4,
      f"verify: {port(report)}")
report = json_run("ports-report", "upload --changes-only --dry-run", "upload", *sim,
                  "edited.json", "--changes-only", "--dry-run")
dry_frames = port(report).get("frames", {})
check(dry_frames.get("sent") == 0 and dry_frames.get("device") == 69
      and 0 < dry_frames.get("total", 0) < 69, f"dry run's frames: {dry_frames}")
json_run("ports-report", "upload --dry-run of a whole profile", "upload", *sim, "edited.json",
         "--dry-run")

# upload --changes-only --verify: the few frames, then the device compared.
report = json_run("ports-report", "upload --changes-only --verify", "upload", *sim, "edited.json",
                  "--changes-only", "--verify")
check(port(report).get("frames") == dict(dry_frames, sent=dry_frames.get("total")),
      f"the upload sent other frames than its dry run named: {port(report).get('frames')}")
check(port(report).get("changes") == [], f"after the upload: {port(report).get('changes')}")
json_run("ports-report", "upload --changes-only with nothing to send", "upload", *sim,
         "edited.json", "--changes-only")

# A whole upload takes over a minute at the device's pace: this one is
# stopped as Ctrl+C would stop it, once it keeps the profile it sends.
backups = scratch / "data" / "Torvane" / "backups"
kept = set(backups.glob("*_upload.json"))
upload = subprocess.Popen([checks.cli, "upload", *sim, "edited.json", "--json"], env=checks.env,
                          cwd=scratch, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
for _ in range(600):
    if set(backups.glob("*_upload.json")) - kept or upload.poll() is not None:
        break
    time.sleep(0.05)
upload.send_signal(signal.SIGINT)
stdout, stderr = upload.communicate(timeout=60)
check(upload.returncode == 130, f"the stopped upload exited {upload.returncode}: {stderr}")
report = validated("ports-report", "a stopped upload", json.loads(stdout or "{}"))
stopped = port(report)
check(stopped.get("outcome") == "stopped" and stopped.get("frames", {}).get("sent", 69) < 69,
      f"the stopped upload: {stopped}")

# Two ports, one of them missing.
report = json_run("ports-report", "verify on a missing port and sim", "verify", "--port",
                  "/dev/torvane-missing", "--port", "sim", "factory.json", expect=7)
missing = port(report)
message = missing.get("message", "")
check(missing.get("outcome") == "port-error" and missing.get("device") == "/dev/torvane-missing"
      and message and not message.startswith(("torvane-cli", "/dev/torvane-missing")),
      f"the missing port: {missing}")
check(port(report, 1).get("outcome") == "done", f"sim beside the missing port: {port(report, 1)}")

# The shapes of before, refused.
old = [
    ("diff", {"same": False, "changes": [{"setting": "SSM", "key": "ssm", "from": "ON",
                                          "to": "OFF"}], "frames": [1], "frameCount": 69}),
    ("ports-report", {"code": 0, "ports": [{"port": "sim", "result": "done", "code": 0,
                                            "seconds": 1.0,
                                            "output": ["sent 2 of 69 frames"]}]}),
    ("ports-report", {"code": 0, "ports": [{"port": "sim", "device": None, "outcome": "done",
                                            "code": 0, "seconds": 1.0, "files": {},
                                            "nothingSent": True}]}),
    ("ports-report", {"code": 6, "ports": [{"port": "sim", "device": None,
                                            "outcome": "refused at frame 2 of 2", "code": 6,
                                            "message": "refused", "seconds": 1.0, "files": {}}]}),
]
for schema, document in old:
    check(schemacheck.errors(schemas[schema], document),
          f"{schema} takes an old shape: {json.dumps(document)}")

checks.end()
