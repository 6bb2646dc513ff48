#!/usr/bin/env python3
"""Holds the window's .ts files to the sources and to their own English.

Runs lupdate over the sources into copies of the .ts files (the project's
stay as they are), then fails on any message that is unfinished there (new
or changed in the sources since the .ts files were last brought up to
date), on a translation whose placeholders (%1 to %99, %L1, %n) differ from
its source's, on a plural message without a form for each of its
language's numbers, and on a file that lost messages the sources no longer
have (run update_translations to drop them).

usage: check-translations.py LUPDATE SOURCES_LIST TS_FILE... [-- LUPDATE_OPTION...]
"""

import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

PLACEHOLDER = re.compile(r"%(?:L?[1-9][0-9]?|n)")
# Plural forms lrelease expects for each language.
FORMS = {"en": 2, "de": 2, "it": 2, "es": 2}


def placeholders(text):
    return sorted(PLACEHOLDER.findall(text or ""))


def check(path, language):
    problems = []
    root = ET.parse(path).getroot()
    for context in root.iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            source = message.findtext("source")
            where = f"{path.name}: {name}: {source!r}"
            translation = message.find("translation")
            kind = translation.get("type") if translation is not None else "missing"
            if kind in ("unfinished", "missing"):
                problems.append(f"{where}: unfinished")
                continue
            if kind in ("vanished", "obsolete"):
                problems.append(f"{where}: no longer in the sources")
                continue
            if message.get("numerus") == "yes":
                forms = [f.text or "" for f in translation.iter("numerusform")]
                if len(forms) != FORMS.get(language, len(forms)):
                    problems.append(f"{where}: {len(forms)} plural forms")
            else:
                forms = [translation.text or ""]
            for form in forms:
                if not form.strip():
                    problems.append(f"{where}: empty translation")
                elif placeholders(form) != placeholders(source):
                    problems.append(f"{where}: placeholders {placeholders(form)} in {form!r},"
                                    f" {placeholders(source)} in the source")
    return problems


def main(argv):
    options = []
    if "--" in argv:
        at = argv.index("--")
        argv, options = argv[:at], argv[at + 1:]
    lupdate, sources_list, *ts_files = argv[1:]
    sources = [line for line in Path(sources_list).read_text().splitlines() if line]
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        for ts in map(Path, ts_files):
            copy = Path(scratch) / ts.name
            shutil.copyfile(ts, copy)
            language = ts.stem.rsplit("_", 1)[-1]
            extra = ["-pluralonly"] if language == "en" else []
            run = subprocess.run([lupdate, *options, *extra, *sources, "-ts", str(copy)],
                                 capture_output=True, text=True)
            if run.returncode != 0:
                problems.append(f"{ts.name}: lupdate failed: {run.stderr.strip()}")
                continue
            if copy.read_bytes() != ts.read_bytes():
                # Unfinished entries below say what changed; a file lupdate
                # only reorders or cleans is out of date all the same.
                found = check(copy, language)
                problems.extend(found or [f"{ts.name}: not as lupdate writes it; run the"
                                          " update_translations target"])
            else:
                problems.extend(check(copy, language))
    for problem in problems:
        print(problem)
    print(f"{len(ts_files)} translation files, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
