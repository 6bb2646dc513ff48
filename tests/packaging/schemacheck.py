"""What the schema tests share: a tally of checks, a scratch home for
torvane-cli, and a run of it that checks its exit code."""
import json
import os
import pathlib
import subprocess
import sys
import tempfile

import jsonschema


class Checks:
    def __init__(self, cli):
        self.cli = os.path.abspath(cli)
        self.passed = 0
        self.failed = 0
        self.scratch = pathlib.Path(tempfile.mkdtemp())
        self.env = dict(os.environ, HOME=str(self.scratch),
                        XDG_DATA_HOME=str(self.scratch / "data"),
                        XDG_RUNTIME_DIR=str(self.scratch / "run"))
        (self.scratch / "run").mkdir(mode=0o700)

    def check(self, ok, what):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print("FAIL:", what)

    def run(self, *args, expect=0, stdout=None):
        result = subprocess.run([self.cli, *args], env=self.env, cwd=self.scratch,
                                stdout=stdout or subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.check(result.returncode == expect,
                   f"torvane-cli {' '.join(args)} exited {result.returncode}, not {expect}: "
                   f"{result.stderr.strip()}")
        return result

    def end(self):
        print(f"{self.passed} passed, {self.failed} failed")
        sys.exit(1 if self.failed else 0)


def validator(path):
    schema = json.loads(pathlib.Path(path).read_text())
    jsonschema.Draft202012Validator.check_schema(schema)
    return jsonschema.Draft202012Validator(schema)


def errors(validator, document):
    return [f"{'/'.join(map(str, e.absolute_path)) or '(top)'}: {e.message}"
            for e in validator.iter_errors(document)]
