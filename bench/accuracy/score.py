#!/usr/bin/python3
"""Scores selection tools on the accuracy cases: one row per case and start,
one column per tool (IoU with the exact mask), the means at the bottom.

Columns, in this order, each only when it can run:
  object procedure       run.sh's --gimp-call for vilo-plug-in-object with its
                         defaults (or any --tool/--command, e.g. the engine's runner:
                         --tool "object procedure" --command "vilo_object_cli {image} {start} {out}")
  vilo-plug-in defaults  the plug-in in a headless GIMP with its default
                         settings, all runs in one GIMP session (--vilo-plugin PATH)
  GrabCut                OpenCV's GrabCut (from ROOT/grabcut.tsv, rerun when stale)
  start                  the start itself

A command template gets {image} (P6 scene), {start} (P5 start mask, 255
inside) and {out} (where the tool writes its P5 coverage; >= 128 counts as
inside). Any number of --tool/--command pairs may be given.

--gimp-call NAME=SCRIPT adds a column for any procedure the plug-in
registers, run in the same kind of GIMP session: SCRIPT is the Script-Fu
call with IMG and DRW for the scene and its layer, e.g.
  --gimp-call "object procedure=(vilo-plug-in-object RUN-NONINTERACTIVE IMG DRW 0.5 3 0.5 0.5 -1 0)"

Usage:
  score.py [--root DIR] [--tool NAME --command TEMPLATE]... [--vilo-plugin PATH]
           [--gimp-call NAME=SCRIPT]... [--only CASE,...] [--markdown FILE]
"""

import argparse
import datetime
import os
import re
import shlex
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
import gimp_runs  # noqa: E402
import grabcut  # noqa: E402
import netpbm  # noqa: E402

ORDER = ("object procedure", "vilo-plug-in defaults", "GrabCut", "start")

# The plug-in's own defaults. Its 7th and 8th weights cross over: the value
# in the "tension" slot weights the rigidity, so the defaults (tension 1.0,
# rigidity 0.7) go in as 0.7 then 1.0.
VILO_DEFAULTS_CALL = "(vilo-plug-in RUN-NONINTERACTIVE IMG DRW 500 1 40 0.2 0.7 1.0 2.0 1 1 1 0 5.0 0)"


def slug(name):
    return re.sub(r"[^A-Za-z0-9]+", "-", name).strip("-").lower()


# --- columns: each turns a list of jobs into {job: IoU or None (failed)} -----


class Column:
    """A tool under test. `score` returns {job: IoU, or None when the tool
    failed on that run}; the table shows the seconds it took, or the
    column's own `seconds` when it sets them (a column whose runs were made
    earlier, or made for more jobs than the table shows)."""

    name = ""
    seconds = None

    def score(self, jobs, root):
        raise NotImplementedError


class MaskColumn(Column):
    """The small adapter for a tool run one case at a time: `produce(job,
    out_path)` returns the tool's mask (boolean array) or None."""

    def __init__(self, name, produce):
        self.name = name
        self.produce = produce

    def score(self, jobs, root):
        folder = os.path.join(root, "results", slug(self.name))
        os.makedirs(folder, exist_ok=True)
        scores = {}
        for job in jobs:
            mask = self.produce(job, os.path.join(folder, "%s_%s.pgm" % (job.case, job.start)))
            scores[job] = None if mask is None else cases.iou(mask, cases.read_truth(job))
        return scores


def command_producer(template, timeout=600):
    """Runs a command template per job and reads the P5 it writes."""

    def produce(job, out_path):
        if os.path.exists(out_path):
            os.remove(out_path)
        argv = [part.format(image=job.image, start=job.start_mask, out=out_path) for part in shlex.split(template)]
        try:
            result = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=timeout)
        except (OSError, subprocess.TimeoutExpired) as error:
            print("  %s/%s: %s" % (job.case, job.start, error), file=sys.stderr)
            return None
        if result.returncode != 0 or not os.path.exists(out_path):
            message = result.stderr.decode(errors="replace").strip().splitlines()[-1:] or ["no output"]
            print("  %s/%s: exit %d, %s" % (job.case, job.start, result.returncode, message[0]), file=sys.stderr)
            return None
        return netpbm.read_mask(out_path)

    return produce


class GimpColumn(Column):
    """A GIMP procedure run on every job in one headless session. `call` is
    Script-Fu with IMG and DRW standing for the scene and its layer; the start
    is the selection when it runs, the selection afterwards is the result.
    Another GIMP procedure is another instance with another call."""

    def __init__(self, name, plugin, call):
        self.name = name
        self.plugin = plugin
        self.call = call

    def score(self, jobs, root):
        folder = os.path.join(root, "results", slug(self.name))
        masks, log = gimp_runs.run_session(jobs, folder, self.plugin, self.call, os.path.join(root, "gimp"))
        failed = [job for job, mask in masks.items() if mask is None]
        if failed:
            print("  %s: %d runs gave no mask, see %s" % (self.name, len(failed), log), file=sys.stderr)
        return {job: None if mask is None else cases.iou(mask, cases.read_truth(job)) for job, mask in masks.items()}


class GrabCutColumn(Column):
    name = "GrabCut"

    def score(self, jobs, root):
        table = grabcut.read_tsv(root) or grabcut.run_all(root, quiet=True)
        # Its runs' own seconds: reading the table back costs nothing, and a
        # fresh one was made for every case, not only those of --only.
        self.seconds = sum(table[(job.case, job.start)][2] for job in jobs)
        return {job: table[(job.case, job.start)][0] for job in jobs}


class StartColumn(Column):
    name = "start"

    def score(self, jobs, root):
        return {job: cases.iou(netpbm.read_mask(job.start_mask), cases.read_truth(job)) for job in jobs}


# --- the table -------------------------------------------------------------------


def means(jobs, column_scores):
    """Mean rows: per start and over all runs; a failed run counts as 0."""
    rows = []
    for label, subset in [("mean " + s, [j for j in jobs if j.start == s]) for s in cases.STARTS] + [("mean, all", jobs)]:
        if subset:
            rows.append((label, [sum(scores[j] or 0.0 for j in subset) / len(subset) for scores in column_scores]))
    return rows


def cell(value):
    return "fail" if value is None else "%.3f" % value


def text_table(names, jobs, column_scores, seconds):
    width = max(len(n) for n in names)
    header = "%-28s %-8s " % ("case", "start") + " ".join("%*s" % (max(width, 7), n) for n in names)
    lines = [header, "-" * len(header)]
    for job in jobs:
        lines.append("%-28s %-8s " % (job.case, job.start) + " ".join("%*s" % (max(width, 7), cell(s[job])) for s in column_scores))
    lines.append("-" * len(header))
    for label, values in means(jobs, column_scores):
        lines.append("%-37s " % label + " ".join("%*.3f" % (max(width, 7), v) for v in values))
    lines.append("%-37s " % "seconds, all runs" + " ".join("%*.1f" % (max(width, 7), s) for s in seconds))
    return "\n".join(lines)


def markdown_table(names, jobs, column_scores, seconds, described):
    lines = [
        "# Accuracy on composites with exact masks",
        "",
        "Measured %s by `bench/accuracy/run.sh`. IoU of each tool's result with the" % datetime.date.today().isoformat(),
        "exact object mask; one row per case and start (grown: the mask dilated by",
        "8-15 px; ellipse: a loose ellipse per object; box: the bounding box, 10%",
        "larger). A failed run shows as \"fail\" and counts as 0 in the means.",
        "",
        "| case | start | " + " | ".join(names) + " |",
        "|---|---|" + "---:|" * len(names),
    ]
    for job in jobs:
        lines.append("| %s | %s | " % (job.case, job.start) + " | ".join(cell(s[job]) for s in column_scores) + " |")
    for label, values in means(jobs, column_scores):
        lines.append("| **%s** | | " % label + " | ".join("**%.3f**" % v for v in values) + " |")
    lines.append("| seconds, all runs | | " + " | ".join("%.1f" % s for s in seconds) + " |")
    lines += ["", "## The cases", ""]
    lines += ["- `%s`: %s" % (case, text) for case, text in described]
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "bench-data"), help="where make_cases.py wrote cases/")
    parser.add_argument("--tool", action="append", default=[], help="column name of the next --command")
    parser.add_argument("--command", action="append", default=[], help="command template with {image} {start} {out}")
    parser.add_argument("--vilo-plugin", help="the built plug-in executable: adds the GIMP column")
    parser.add_argument("--gimp-call", action="append", default=[], help="NAME=SCRIPT: a GIMP procedure column (needs --vilo-plugin)")
    parser.add_argument("--only", default="", help="comma-separated case names (default: all)")
    parser.add_argument("--markdown", help="also write the table as Markdown to this file")
    args = parser.parse_args()
    if len(args.tool) != len(args.command):
        parser.error("give one --command per --tool")
    # Checked before the runs: the table is written after minutes of them.
    if args.markdown:
        target = args.markdown if os.path.exists(args.markdown) else os.path.dirname(os.path.abspath(args.markdown))
        if not os.path.isdir(os.path.dirname(os.path.abspath(args.markdown))) or not os.access(target, os.W_OK):
            parser.error("cannot write --markdown %s" % args.markdown)

    only = [n for n in args.only.split(",") if n]
    unknown = [n for n in only if n not in cases.case_names(args.root)]
    if unknown and cases.case_names(args.root):
        parser.error("no case named %s under %s/cases (there are: %s)" % (", ".join(unknown), args.root, ", ".join(cases.case_names(args.root))))
    jobs = cases.jobs(args.root, only)
    if not jobs:
        sys.exit("no cases under %s/cases: run make_cases.py first" % args.root)

    columns = [MaskColumn(name, command_producer(template)) for name, template in zip(args.tool, args.command)]
    gimp_calls = [("vilo-plug-in defaults", VILO_DEFAULTS_CALL)] if args.vilo_plugin else []
    for entry in args.gimp_call:
        name, separator, call = entry.partition("=")
        if not separator or not args.vilo_plugin:
            parser.error("--gimp-call takes NAME=SCRIPT and needs --vilo-plugin")
        gimp_calls.append((name, call))
    if gimp_calls and not gimp_runs.gimp_available():
        sys.exit("gimp-console-2.10 is missing: cannot run the GIMP columns")
    columns += [GimpColumn(name, os.path.abspath(args.vilo_plugin), call) for name, call in gimp_calls]
    columns += [GrabCutColumn(), StartColumn()]
    # Other named tools sit between the plug-in and the references.
    columns.sort(key=lambda c: ORDER.index(c.name) if c.name in ORDER else 1.5)

    column_scores, seconds = [], []
    for column in columns:
        print("running %s on %d runs..." % (column.name, len(jobs)), file=sys.stderr)
        began = time.time()
        column_scores.append(column.score(jobs, args.root))
        seconds.append(time.time() - began if column.seconds is None else column.seconds)

    names = [c.name for c in columns]
    print(text_table(names, jobs, column_scores, seconds))
    if args.markdown:
        described = [(job.case, cases.about(job)) for job in jobs if job.start == cases.STARTS[0]]
        with open(args.markdown, "w") as f:
            f.write(markdown_table(names, jobs, column_scores, seconds, described))
        print("wrote " + args.markdown, file=sys.stderr)


if __name__ == "__main__":
    main()
