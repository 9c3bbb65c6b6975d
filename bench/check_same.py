#!/usr/bin/env python3
"""Checks that two builds of halvoren-json-cli give byte-identical results.

    bench/check_same.py REFERENCE_CLI CANDIDATE_CLI [--mutants N] [--seed S] [--jobs J] FILE...

Every FILE is run through `tree`, `save` (UTF-8 and ANSI), `filter` (a few expressions) and
`fields` by both tools; standard output, standard error, exit status and the saved file must
match. Then N mutants (random byte edits of the FILEs under 4 MB, the same ones for the same
seed) are run through `tree` and `save`: most of them do not load, and must fail the same way.
Prints one line per difference and a summary; exits with 1 on any difference.
"""

import argparse
import concurrent.futures
import hashlib
import os
import random
import subprocess
import sys
import tempfile

FILTERS = ["1.name=a", '2.type="Feature"', "2.id>5", "1.=0"]
# Bytes that change how a document parses rather than only its texts.
INTERESTING = b'{}[]",:\\/ 0123456789.eE+-tfnul\x00\x1f\x7f\x80\xc3\xa9\xe2\x82\xac\xed\xa0\x80\xf0\xff'


def run(cli, args, out_file=None):
    """Runs one command; gives a digest of what it printed and left behind."""
    digest = hashlib.sha1()
    proc = subprocess.Popen([cli] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            stdin=subprocess.DEVNULL)
    while True:
        chunk = proc.stdout.read(1 << 20)
        if not chunk:
            break
        digest.update(chunk)
    err = proc.stderr.read()
    rc = proc.wait()
    saved = b""
    if out_file and os.path.exists(out_file):
        file_digest = hashlib.sha1()
        with open(out_file, "rb") as f:
            for chunk in iter(lambda: f.read(1 << 20), b""):
                file_digest.update(chunk)
        saved = file_digest.hexdigest().encode()
        os.unlink(out_file)
    return (rc, digest.hexdigest(), err, saved)


def commands(path, full):
    """The commands to compare; OUT stands for the file a save writes."""
    cases = [["tree", path], ["save", path, "OUT"]]
    if full:
        cases.append(["save", path, "OUT", "--ansi"])
        cases += [["filter", path, expr] for expr in FILTERS]
        cases.append(["fields", path])
    return cases


def compare(ref, new, path, full, scratch, label):
    problems = []
    out = os.path.join(scratch, "out-" + hashlib.sha1(label.encode()).hexdigest())
    for args in commands(path, full):
        results = []
        for cli, suffix in ((ref, ".ref"), (new, ".new")):
            target = out + suffix if "OUT" in args else None
            results.append(run(cli, [target if x == "OUT" else x for x in args], target))
        a, b = results
        if a != b:
            shown = " ".join(x if x != path else label for x in args[:1] + args[2:])
            problems.append("%s: %s differs: reference %r, candidate %r" %
                            (label, shown, (a[0], a[1][:10], a[2][:200]), (b[0], b[1][:10], b[2][:200])))
    return problems


def mutate(data, rng):
    data = bytearray(data)
    for _ in range(rng.randint(1, 4)):
        if not data:
            break
        at = rng.randrange(len(data))
        what = rng.random()
        byte = rng.choice(INTERESTING) if rng.random() < 0.8 else rng.randrange(256)
        if what < 0.4:
            data[at] = byte
        elif what < 0.7:
            data.insert(at, byte)
        elif what < 0.9:
            del data[at:at + rng.randint(1, 8)]
        else:
            data = data[:at]  # a cut-off document
    return bytes(data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("ref")
    parser.add_argument("new")
    parser.add_argument("files", nargs="+")
    parser.add_argument("--mutants", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=3)
    args = parser.parse_args()

    problems = []
    with tempfile.TemporaryDirectory() as scratch, \
            concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        tasks = [pool.submit(compare, args.ref, args.new, f, True, scratch, os.path.basename(f))
                 for f in args.files]
        sources = [f for f in args.files if os.path.getsize(f) < (4 << 20)]
        rng = random.Random(args.seed)
        contents = {f: open(f, "rb").read() for f in sources}
        for i in range(args.mutants if sources else 0):
            source = rng.choice(sources)
            path = os.path.join(scratch, "mutant-%05d.json" % i)
            with open(path, "wb") as f:
                f.write(mutate(contents[source], rng))
            label = "mutant %d of %s (seed %d)" % (i, os.path.basename(source), args.seed)
            tasks.append(pool.submit(compare, args.ref, args.new, path, False, scratch, label))
        for task in tasks:
            problems += task.result()
    for problem in problems:
        print(problem)
    print("%d files and %d mutants compared: %s" %
          (len(args.files), args.mutants, "%d differences" % len(problems) if problems else
           "identical"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
