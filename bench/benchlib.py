"""Helpers shared by the benchmark scripts: running commands, timing them as whole processes,
and writing small PDF files from object bodies."""

import resource
import statistics
import subprocess
import time


def run(command, **kwargs):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kwargs)


def median_seconds(command, runs):
    """Median wall time of the command over runs, after one warm-up run (the file cache and the
    dynamic loader)."""
    run(command)
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        run(command)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def least_cpu_seconds(command, runs):
    """The least processor time (user and system) the command took over runs: on a shared
    machine the least is the figure other work disturbed the least."""
    best = None
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        spent = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        best = spent if best is None else min(best, spent)
    return best


def write_pdf(path, objects):
    """A PDF file of the given object bodies (bytes), numbered from 1; object 1 is the catalog."""
    pdf = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(pdf))
        pdf += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(pdf)
    pdf += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    pdf += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    pdf += b"trailer <</Size %d /Root 1 0 R>>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(pdf)


def stream(dictionary, data):
    return b"<<%s /Length %d>>stream\n" % (dictionary, len(data)) + data + b"\nendstream"
