"""Helpers shared by the benchmark scripts: running commands, timing them as whole processes,
and writing small PDF files from object bodies."""

import resource
import statistics
import subprocess
import tempfile
import time
from collections import namedtuple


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


# One run of a command: processor seconds (user and system, to the microsecond), wall seconds,
# peak resident kilobytes and the exit status.
Run = namedtuple("Run", "cpu wall kilobytes status")


def measured_runs(command, runs):
    """The command's runs, each under GNU time for its peak memory: a child forked from this
    script would count the script's own memory as its own. The processor time comes from the
    children's usage, since GNU time gives it only in hundredths."""
    results = []
    with tempfile.NamedTemporaryFile("r") as report:
        for _ in range(runs):
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            started = time.perf_counter()
            status = subprocess.run(["/usr/bin/time", "-q", "-f", "%M", "-o", report.name] + command,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
            wall = time.perf_counter() - started
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
            report.seek(0)
            results.append(Run(cpu, wall, int(report.read().split()[-1]), status))
    return results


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
