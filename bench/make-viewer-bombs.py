#!/usr/bin/env python3
"""Writes the documents that measure the viewer's memory on hostile files, into a folder:

  pages-200000.pdf   200,000 small pages, each with a content stream of its own
  shared-1000.pdf    1,000 pages that all draw one content stream of some 4 MB
  zeros-8g.pdf       one page whose content stream is 8 GB of zeros, deflated twice

Measure with the viewer itself, for example
  build/bin/quillan FOLDER/pages-200000.pdf & ... grep VmHWM /proc/PID/status
The files are made at measuring time and never kept in the project.
"""

import os
import sys
import zlib


def write_pdf(path, objects):
    """objects: list of byte strings, object 1 first (the catalog)."""
    with open(path, "wb") as out:
        out.write(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
        offsets = []
        for number, body in enumerate(objects, start=1):
            offsets.append(out.tell())
            out.write(b"%d 0 obj\n" % number + body + b"\nendobj\n")
        xref = out.tell()
        out.write(b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1))
        for offset in offsets:
            out.write(b"%010d 00000 n \n" % offset)
        out.write(b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref))


def stream(dictionary, data):
    return b"<< " + dictionary + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def tree_document(path, page_count, content_for_page, fan_out=100):
    """A catalog (1), a root Pages node (2), the pages with their contents, and a balanced tree
    of intermediate Pages nodes between them."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None]
    parents = {}
    counts = {}
    level = []
    for i in range(page_count):
        content = content_for_page(objects)
        objects.append(b"<< /Type /Page /Parent PARENT /MediaBox [0 0 200 100] /Contents %d 0 R >>" % content)
        counts[len(objects)] = 1
        level.append(len(objects))
    while len(level) > fan_out:
        nodes = []
        for start in range(0, len(level), fan_out):
            kids = level[start:start + fan_out]
            count = sum(counts[k] for k in kids)
            objects.append(b"<< /Type /Pages /Kids [" + b" ".join(b"%d 0 R" % k for k in kids) +
                           b"] /Count %d /Parent PARENT >>" % count)
            number = len(objects)
            counts[number] = count
            for k in kids:
                parents[k] = number
            nodes.append(number)
        level = nodes
    for k in level:
        parents[k] = 2
    objects[1] = b"<< /Type /Pages /Kids [" + b" ".join(b"%d 0 R" % k for k in level) + b"] /Count %d >>" % page_count
    for number, parent in parents.items():
        objects[number - 1] = objects[number - 1].replace(b"PARENT", b"%d 0 R" % parent)
    write_pdf(path, objects)


def own_content(objects):
    objects.append(stream(b"", b"0 0 1 rg 10 10 %d 50 re f" % (10 + len(objects) % 150)))
    return len(objects)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(folder, exist_ok=True)
    tree_document(os.path.join(folder, "pages-200000.pdf"), 200000, own_content)

    shared = []
    for i in range(100000):
        shared.append(b"%d %d m %d %d l S" % (i % 200, i % 97, (i * 7) % 200, (i * 13) % 100))
    data = zlib.compress(b"\n".join(shared), 9)
    holder = {}

    def shared_content(objects):
        if "number" not in holder:
            objects.append(stream(b"/Filter /FlateDecode", data))
            holder["number"] = len(objects)
        return holder["number"]

    tree_document(os.path.join(folder, "shared-1000.pdf"), 1000, shared_content)

    # 8 GB of zeros deflated as they are made, then deflated again.
    once = zlib.compressobj(9)
    chunk = bytes(64 << 20)
    inner = []
    for _ in range(8 * 1024 // 64):
        inner.append(once.compress(chunk))
    inner.append(once.flush())
    twice = zlib.compress(b"".join(inner), 9)
    write_pdf(os.path.join(folder, "zeros-8g.pdf"), [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
        stream(b"/Filter [/FlateDecode /FlateDecode]", twice),
    ])


if __name__ == "__main__":
    main()
