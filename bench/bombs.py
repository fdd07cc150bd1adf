#!/usr/bin/env python3
"""Writes crafted files that cost a reader far more than their size: deep nesting, huge meshes,
soft masks within soft masks, one glyph or image drawn very many times, a content stream of a
gigabyte of zeros. Each shows whether the work of opening and drawing stays bounded.

usage: bench/bombs.py OUTDIR [NAME...]    (every bomb without names; --list names them)

Timings go side by side with the peers, e.g.
    /usr/bin/time -v quillan-cli render OUT/coons-patches.pdf --warnings -o /tmp/a.png
    /usr/bin/time -v mutool draw -o /tmp/b.png OUT/coons-patches.pdf 1
"""

import os
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import stream, write_pdf  # noqa: E402

PAGE = b"/MediaBox [0 0 200 200]"


def flate(data):
    return zlib.compress(data, 1)


def flate_repeated(chunk, count, first=b""):
    """First, then the chunk repeated count times, deflated without ever holding the whole."""
    packer = zlib.compressobj(1)
    parts = [packer.compress(first)] + [packer.compress(chunk) for _ in range(count)]
    parts.append(packer.flush())
    return b"".join(parts)


def page_objects(contents, resources=b"<<>>", extra=()):
    """Catalog, pages, one page (object 3) with the contents stream (object 4) and resources,
    then the extra objects from number 5."""
    return [b"<</Type /Catalog /Pages 2 0 R>>",
            b"<</Type /Pages /Kids [3 0 R] /Count 1>>",
            b"<</Type /Page /Parent 2 0 R %s /Resources %s /Contents 4 0 R>>" % (PAGE, resources),
            contents, *extra]


def nested_dictionaries(depth=200000):
    # The deep entry sits in the page's own dictionary: a reader must still find the page.
    deep = b"<</A " * depth + b"1" + b">>" * depth
    return [b"<</Type /Catalog /Pages 2 0 R>>",
            b"<</Type /Pages /Kids [3 0 R] /Count 1>>",
            b"<</Type /Page /Parent 2 0 R %s /Contents 4 0 R /Deep %s>>" % (PAGE, deep),
            stream(b"", b"0 0 1 rg 20 20 160 160 re f")]


def triangle_mesh(triangles=10 ** 7):
    # Free-form mesh: one whole triangle, then a strip where each vertex makes a new triangle.
    first = bytes([0, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255])
    strip = bytes([1, 128, 128, 200, 2, 64, 200, 50])
    data = flate_repeated(strip, (triangles - 1) // 2, first)
    shading = stream(b"/ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
                     b"/BitsPerFlag 8 /Decode [0 200 0 200 0 1] /Filter /FlateDecode", data)
    return page_objects(stream(b"", b"/Sh sh"), b"<</Shading <</Sh 5 0 R>>>>", [shading])


def coons_patches(patches=10 ** 6):
    # One whole patch, then patches that each share an edge with the one before (flag 1).
    whole = bytes([0]) + bytes([10, 10, 10, 60, 10, 120, 10, 180, 60, 180, 120, 180, 180, 180,
                                180, 120, 180, 60, 180, 10, 120, 10, 60, 10]) + bytes([0, 80, 160, 255])
    joined = bytes([1]) + bytes([150, 60, 150, 120, 150, 180, 100, 180]) + bytes([40, 200])
    data = flate_repeated(joined, patches - 1, whole)
    shading = stream(b"/ShadingType 6 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
                     b"/BitsPerFlag 8 /Decode [0 200 0 200 0 1] /Filter /FlateDecode", data)
    return page_objects(stream(b"", b"/Sh sh"), b"<</Shading <</Sh 5 0 R>>>>", [shading])


def _mask_state(group):
    return b"<</Type /ExtGState /SMask <</Type /Mask /S /Luminosity /G %d 0 R>>>>" % group


def _group(contents, resources=b"<<>>"):
    return stream(b"/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group <</S /Transparency /CS /DeviceGray>> "
                  b"/Resources " + resources, contents)


def nested_soft_masks(depth=30):
    # Mask group i draws under a soft mask whose group is i + 1: every level a page-sized mask.
    # Objects: 5 + 2i the state of level i, 6 + 2i its group.
    extra = []
    for level in range(depth):
        extra.append(_mask_state(6 + 2 * level))
        if level + 1 < depth:
            inner = b"<</ExtGState <</M %d 0 R>>>>" % (7 + 2 * level)
            extra.append(_group(b"/M gs 1 g 0 0 200 200 re f 0.5 g 50 50 100 100 re f", inner))
        else:
            extra.append(_group(b"1 g 0 0 200 200 re f"))
    return page_objects(stream(b"", b"/M gs 0 0 1 rg 0 0 200 200 re f"), b"<</ExtGState <</M 5 0 R>>>>", extra)


def fanned_soft_masks(outer=1000, inner=100):
    # The page fills outer times under a mask whose group fills inner times under another mask.
    page = b"/M gs 0 0 1 rg 0 0 200 200 re f\n" * outer
    middle = b"/N gs 1 g 0 0 200 200 re f\n" * inner
    extra = [_mask_state(6),
             _group(middle, b"<</ExtGState <</N 7 0 R>>>>"),
             _mask_state(8),
             _group(b"0.7 g 0 0 200 200 re f")]
    return page_objects(stream(b"/Filter /FlateDecode", flate(page)), b"<</ExtGState <</M 5 0 R>>>>", extra)


def type3_glyph(count=10 ** 6):
    # One Type 3 glyph (a ring of curves) shown count times at 10 points, 20 to a line, the
    # lines 0.02 points apart.
    line = b"(" + b"a" * 20 + b") Tj 0 -0.002 Td\n"
    text = b"BT /F 1 Tf 10 0 0 10 0 190 Tm " + line * (count // 20) + b"ET"
    font = b"<</Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] " \
           b"/CharProcs <</ring 6 0 R>> /Encoding <</Type /Encoding /Differences [97 /ring]>> " \
           b"/FirstChar 97 /LastChar 97 /Widths [1000] /Resources <<>>>>"
    ring = b"1000 0 0 0 1000 1000 d1 " \
           b"500 900 m 721 900 900 721 900 500 c 900 279 721 100 500 100 c 279 100 100 279 100 500 c " \
           b"100 721 279 900 500 900 c h 500 750 m 362 750 250 638 250 500 c 250 362 362 250 500 250 c " \
           b"638 250 750 362 750 500 c 750 638 638 750 500 750 c h f*"
    return page_objects(stream(b"/Filter /FlateDecode", flate(text)), b"<</Font <</F 5 0 R>>>>",
                        [font, stream(b"", ring)])


def repeated_image(size=8000, count=10000):
    # A size × size grey image drawn count times, each time over the whole page.
    data = flate_repeated(bytes(range(256)) * (size // 256) + bytes(size % 256), size)
    image = stream(b"/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray "
                   b"/BitsPerComponent 8 /Filter /FlateDecode" % (size, size), data)
    page = b"q 200 0 0 200 0 0 cm /Im Do Q\n" * count
    return page_objects(stream(b"/Filter /FlateDecode", flate(page)), b"<</XObject <</Im 5 0 R>>>>", [image])


def varied_image(size=8000, count=10000, sizes=100):
    # A size × size colour image drawn count times, cycling through sizes different sizes
    # (2 to 200 points), so that each draw scales it anew unless the scaled picture is kept.
    row = bytes((x * 255 // size) for x in range(size) for _ in (0, 1, 2))
    data = flate_repeated(row, size)
    image = stream(b"/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
                   b"/BitsPerComponent 8 /Filter /FlateDecode" % (size, size), data)
    page = b"".join(b"q %d 0 0 %d 0 0 cm /Im Do Q\n" % (2 + 2 * (i % sizes), 2 + 2 * (i % sizes)) for i in range(count))
    return page_objects(stream(b"/Filter /FlateDecode", flate(page)), b"<</XObject <</Im 5 0 R>>>>", [image])


def zero_content(megabytes=1024):
    # A content stream that inflates to megabytes of zero bytes (numbers, to a parser).
    data = flate_repeated(bytes(1 << 20), megabytes)
    return page_objects(stream(b"/Filter /FlateDecode", data))


BOMBS = {
    "nested-dictionaries": nested_dictionaries,
    "triangle-mesh": triangle_mesh,
    "coons-patches": coons_patches,
    "nested-soft-masks": nested_soft_masks,
    "fanned-soft-masks": fanned_soft_masks,
    "type3-glyph": type3_glyph,
    "repeated-image": repeated_image,
    "varied-image": varied_image,
    "zero-content": zero_content,
}


def main(argv):
    if len(argv) < 2 or argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0
    if argv[1] == "--list":
        print("\n".join(BOMBS))
        return 0
    outdir, names = argv[1], argv[2:] or list(BOMBS)
    os.makedirs(outdir, exist_ok=True)
    for name in names:
        if name not in BOMBS:
            print("no bomb named %s (bombs: %s)" % (name, " ".join(BOMBS)), file=sys.stderr)
            return 1
        write_pdf(os.path.join(outdir, name + ".pdf"), BOMBS[name]())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
