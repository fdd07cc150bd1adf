#!/usr/bin/env python3
"""Writes the seed inputs of every fuzz target into OUT/<target>/.

Seeds come from three places: small inputs made here, files of the system (installed fonts
and CMaps), and, when the shared corpus is present, its PDF files and the streams, images,
fonts, CMaps and calculator programs found inside them (read with qpdf's JSON output).
Inputs are written in the layout each entry point expects (fuzz/PDFFuzzEntryPoints.cpp):
parameter bytes first for the predictor, CCITT and JBIG2 targets.

usage: fuzz-seeds.py OUT [--corpus DIR] [--max-size BYTES]
"""

import argparse
import base64
import glob
import hashlib
import json
import os
import struct
import subprocess
import sys
import zlib

TARGETS = ["document", "flate", "lzw", "asciihex", "ascii85", "runlength", "predictor", "ccitt", "dct",
           "truetype", "cff", "type1", "cmap", "postscript", "jbig2", "jpx"]


class Seeds:
    def __init__(self, out, max_size):
        self.out = out
        self.max_size = max_size
        self.counts = {t: 0 for t in TARGETS}
        for target in TARGETS:
            os.makedirs(os.path.join(out, target), exist_ok=True)

    def add(self, target, data):
        if not data or len(data) > self.max_size:
            return
        name = hashlib.sha1(data).hexdigest()
        path = os.path.join(self.out, target, name)
        if not os.path.exists(path):
            with open(path, "wb") as f:
                f.write(data)
            self.counts[target] += 1


def lzw_encode(data):
    """Plain LZW as the filter reads it (early change 1), for a seed."""
    table = {bytes([i]): i for i in range(256)}
    next_code, width = 258, 9
    bits, nbits, out = 0, 0, bytearray()

    def put(code):
        nonlocal bits, nbits
        bits = (bits << width) | code
        nbits += width
        while nbits >= 8:
            nbits -= 8
            out.append((bits >> nbits) & 0xFF)

    put(256)
    current = b""
    for byte in data:
        candidate = current + bytes([byte])
        if candidate in table:
            current = candidate
            continue
        put(table[current])
        table[candidate] = next_code
        next_code += 1
        if next_code + 1 >= (1 << width) and width < 12:
            width += 1
        if next_code >= 4094:
            put(256)
            table = {bytes([i]): i for i in range(256)}
            next_code, width = 258, 9
        current = bytes([byte])
    if current:
        put(table[current])
    put(257)
    if nbits:
        out.append((bits << (8 - nbits)) & 0xFF)
    return bytes(out)


def run_length_encode(data):
    out = bytearray()
    i = 0
    while i < len(data):
        run = 1
        while i + run < len(data) and run < 128 and data[i + run] == data[i]:
            run += 1
        if run > 1:
            out += bytes([257 - run, data[i]])
            i += run
        else:
            literal = data[i:i + 128]
            out += bytes([len(literal) - 1]) + literal
            i += len(literal)
    return bytes(out + b"\x80")


def made_seeds(seeds):
    text = b"BT /F1 12 Tf 72 712 Td (Hello, fuzzing world) Tj ET 0 0 1 rg 10 10 50 50 re f\n" * 4
    seeds.add("flate", zlib.compress(text))
    seeds.add("flate", zlib.compress(bytes(range(256)) * 8, 9))
    seeds.add("lzw", lzw_encode(text))
    seeds.add("asciihex", text.hex().encode() + b">")
    seeds.add("asciihex", b"48 65 6c 6C 6f\n7>")
    seeds.add("ascii85", base64.a85encode(text) + b"~>")
    seeds.add("ascii85", b"<~z!!*-'\"9eu7#RLhG$k3[W&.oKc'GZ;s~>")
    seeds.add("runlength", run_length_encode(text + b"\0" * 300))
    rows = bytes(range(64)) * 16
    for predictor in range(8):
        for bits in (0, 3):
            seeds.add("predictor", bytes([predictor, 3, bits, 0, 16]) + rows)
    # K = -1, 0, 1 over 64 columns: all-white rows.
    seeds.add("ccitt", bytes([0xFF, 0, 64, 0, 4, 0]) + b"\x26\xa0" * 8)
    seeds.add("ccitt", bytes([0, 0, 64, 1, 0, 2]) + b"\x00\x1b\x58" * 6)
    seeds.add("ccitt", bytes([1, 0, 64, 1, 0, 0]) + b"\x00\x1d\x60\x00\x1a\x80" * 4)
    seeds.add("cmap", b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Fuzz def "
                      b"1 begincodespacerange <0000> <FFFF> endcodespacerange 2 beginbfchar <0001> <0041> "
                      b"<0002> <D83DDE00> endbfchar 1 beginbfrange <0010> <0020> <0061> endbfrange "
                      b"1 begincidrange <0100> <01FF> 10 endcidrange endcmap CMapName currentdict /CMap "
                      b"defineresource pop end end")
    seeds.add("cmap", b"begincmap 2 begincodespacerange <00> <80> <8140> <FFFF> endcodespacerange "
                      b"1 beginbfrange <20> <7E> [<0020> <0021>] endbfrange 1 beginnotdefrange <00> <1F> 1 "
                      b"endnotdefrange /Identity-H usecmap endcmap")
    for program in (b"{ add add 3 div dup dup 1 exch sub }",
                    b"{ 2 copy lt { exch } if pop dup 0.5 gt { 1 } { 0 } ifelse 3 1 roll 2 index }",
                    b"{ sin cos atan exp ln log sqrt abs neg ceiling floor round truncate cvi cvr dup dup dup }",
                    b"{ 1 2 bitshift 3 and 4 or 5 xor not pop true false and { 1 } if 4 copy pop index mul idiv mod }"):
        seeds.add("postscript", program)
    # JBIG2: an end-of-page segment alone, and an immediate generic region of 8 × 8 pixels.
    page_info = struct.pack(">IBBBI", 0, 48, 0x40, 1, 19) + struct.pack(">IIIIBH", 8, 8, 0, 0, 0, 0)
    generic = (struct.pack(">IBBBI", 1, 38, 0, 1, 18 + 6) + struct.pack(">IIIIB", 8, 8, 0, 0, 0) + b"\x01" +
               b"\x02\x00\x00\x00\x00\x00\xff\xac")
    end_page = struct.pack(">IBBBI", 2, 49, 0, 1, 0)
    seeds.add("jbig2", b"\0\0" + page_info + generic + end_page)


def system_seeds(seeds):
    for path in glob.glob("/usr/share/fonts/truetype/**/*.ttf", recursive=True)[:12]:
        seeds.add("truetype", open(path, "rb").read())
    for path in sorted(glob.glob("/usr/share/fonts/type1/urw-base35/*.t1"))[:8]:
        seeds.add("type1", open(path, "rb").read())
    for path in sorted(glob.glob("/usr/share/fonts/opentype/urw-base35/*.otf"))[:8]:
        data = open(path, "rb").read()
        seeds.add("truetype", data)
        cff = sfnt_table(data, b"CFF ")
        if cff:
            seeds.add("cff", cff)
    for path in sorted(glob.glob("/usr/share/poppler/cMap/*/*"))[:40]:
        seeds.add("cmap", open(path, "rb").read())


def sfnt_table(data, tag):
    if len(data) < 12:
        return None
    count = struct.unpack(">H", data[4:6])[0]
    for i in range(count):
        entry = data[12 + 16 * i:28 + 16 * i]
        if len(entry) == 16 and entry[:4] == tag:
            offset, length = struct.unpack(">II", entry[8:16])
            return data[offset:offset + length]
    return None


def filters_of(dictionary):
    value = dictionary.get("/Filter")
    if value is None:
        return []
    return [value] if isinstance(value, str) else [v for v in value if isinstance(v, str)]


def parameters_of(dictionary, objects):
    value = resolve(dictionary.get("/DecodeParms"), objects)
    if isinstance(value, list):
        value = resolve(value[-1], objects) if value else None
    return value if isinstance(value, dict) else {}


def resolve(value, objects):
    if isinstance(value, str) and value.endswith(" R"):
        entry = objects.get("obj:" + value)
        if entry:
            return entry.get("value", entry.get("stream", {}).get("dict"))
    return value


def decoded(stream):
    data = base64.b64decode(stream.get("data", ""))
    filters = filters_of(stream.get("dict", {}))
    if not filters:
        return data
    if filters == ["/FlateDecode"]:
        try:
            return zlib.decompressobj().decompress(data)
        except zlib.error:
            return None
    return None


def corpus_seeds(seeds, corpus):
    for path in sorted(glob.glob(os.path.join(corpus, "**", "*.pdf"), recursive=True)):
        if "/crashes/" in path:
            continue
        seeds.add("document", open(path, "rb").read())
        try:
            result = subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", "--json-stream-data=inline",
                                     "--decode-level=none", path], capture_output=True, timeout=60)
            objects = json.loads(result.stdout)["qpdf"][1]
        except (subprocess.TimeoutExpired, ValueError, KeyError, IndexError):
            continue
        streams_of_documents(seeds, objects)


def streams_of_documents(seeds, objects):
    font_files = {}
    for key, entry in objects.items():
        dictionary = entry.get("value")
        if isinstance(dictionary, dict):
            for file_key in ("/FontFile", "/FontFile2", "/FontFile3"):
                if isinstance(dictionary.get(file_key), str):
                    font_files["obj:" + dictionary[file_key]] = file_key
            for cmap_key in ("/ToUnicode", "/Encoding"):
                if isinstance(dictionary.get(cmap_key), str) and dictionary[cmap_key].endswith(" R"):
                    font_files.setdefault("obj:" + dictionary[cmap_key], "cmap")
    for key, entry in objects.items():
        stream = entry.get("stream")
        if not stream:
            continue
        dictionary = stream.get("dict", {})
        raw = base64.b64decode(stream.get("data", ""))
        filters = filters_of(dictionary)
        last = filters[-1] if filters else None
        parameters = parameters_of(dictionary, objects)
        single = len(filters) == 1
        if single and last in ("/DCTDecode", "/DCT"):
            seeds.add("dct", raw)
        elif single and last == "/JPXDecode":
            seeds.add("jpx", raw)
        elif single and last == "/JBIG2Decode":
            globals_data = b""
            reference = parameters.get("/JBIG2Globals")
            if isinstance(reference, str) and objects.get("obj:" + reference, {}).get("stream"):
                globals_data = decoded(objects["obj:" + reference]["stream"]) or b""
            if len(globals_data) < 65536:
                seeds.add("jbig2", struct.pack(">H", len(globals_data)) + globals_data + raw)
        elif single and last in ("/CCITTFaxDecode", "/CCF"):
            k = int(parameters.get("/K", 0))
            columns = int(parameters.get("/Columns", 1728))
            flags = ((1 if parameters.get("/EndOfLine") is True else 0) |
                     (2 if parameters.get("/EncodedByteAlign") is True else 0) |
                     (4 if parameters.get("/EndOfBlock") is False else 0) |
                     (8 if parameters.get("/BlackIs1") is True else 0))
            rows = int(parameters.get("/Rows", 0))
            header = bytes([k & 0xFF, (columns >> 8) & 0xFF, columns & 0xFF, flags, min(rows, 255), 0])
            seeds.add("ccitt", header + raw)
        elif single and last in ("/FlateDecode", "/Fl"):
            seeds.add("flate", raw[:65536])
            predictor = int(parameters.get("/Predictor", 1)) if isinstance(parameters.get("/Predictor"), int) else 1
            if predictor > 1:
                plain = decoded(stream)
                if plain:
                    order = [1, 2, 10, 11, 12, 13, 14, 15]
                    bits = {1: 0, 2: 1, 4: 2, 8: 3, 16: 4}.get(parameters.get("/BitsPerComponent", 8), 3)
                    colors = int(parameters.get("/Colors", 1)) if isinstance(parameters.get("/Colors"), int) else 1
                    columns = int(parameters.get("/Columns", 1)) if isinstance(parameters.get("/Columns"), int) else 1
                    header = bytes([order.index(predictor) if predictor in order else 2, colors & 0xFF, bits,
                                    (columns >> 8) & 0xFF, columns & 0xFF])
                    seeds.add("predictor", header + plain[:65536])
        elif single and last in ("/LZWDecode", "/LZW"):
            seeds.add("lzw", raw)
        elif single and last in ("/ASCIIHexDecode", "/AHx"):
            seeds.add("asciihex", raw)
        elif single and last in ("/ASCII85Decode", "/A85"):
            seeds.add("ascii85", raw)
        elif single and last in ("/RunLengthDecode", "/RL"):
            seeds.add("runlength", raw)
        role = font_files.get(key)
        plain = decoded(stream) if role or dictionary.get("/FunctionType") == 4 or \
            dictionary.get("/Type") == "/CMap" else None
        if not plain:
            continue
        if role == "/FontFile2":
            seeds.add("truetype", plain)
        elif role == "/FontFile":
            seeds.add("type1", plain)
        elif role == "/FontFile3":
            subtype = dictionary.get("/Subtype")
            seeds.add("truetype" if subtype == "/OpenType" else "cff", plain)
        elif role == "cmap" or dictionary.get("/Type") == "/CMap":
            seeds.add("cmap", plain)
        elif dictionary.get("/FunctionType") == 4:
            seeds.add("postscript", plain)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out")
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--corpus", default=os.path.join(here, "..", "..", "shared", "corpus"))
    parser.add_argument("--max-size", type=int, default=1 << 20)
    args = parser.parse_args()
    seeds = Seeds(args.out, args.max_size)
    made_seeds(seeds)
    system_seeds(seeds)
    if os.path.isdir(args.corpus):
        corpus_seeds(seeds, args.corpus)
    else:
        print("no corpus at %s: made and system seeds only" % args.corpus, file=sys.stderr)
    for target in TARGETS:
        print("%-10s %d new seeds" % (target, seeds.counts[target]))


if __name__ == "__main__":
    main()
