#!/usr/bin/env bash
# orvmark and orvmark-render of a build without cairo and libpng (the 64-bit
# Windows one, under Wine): the chart as SVG, a PNG chart refused before the
# run, and orvmark-render's own PNG, each read back here by Python (its XML
# parser; zlib for the image data and the CRCs), the frame against that of
# orvmark-render of the Linux build (libpng's file) pixel for pixel.
#   chart_and_render_exe.sh RUNNER ORVMARK ORVMARK_RENDER LINUX_ORVMARK_RENDER
# RUNNER starts a program of the build (wine-run; "" for a native one).
# Exit 77 (skipped) after the other checks where the Linux build's
# orvmark-render is not there.
set -euo pipefail
runner=$1 orvmark=$2 render=$3 linux_render=$4
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
fail() { echo "FAILED: $*"; exit 1; }
run() { if [ -n "$runner" ]; then "$runner" "$@"; else "$@"; fi; }

# A PNG chart: one line and exit code 2 while the command line is read, no
# run begun, no file made.
status=0
run "$orvmark" scaling --passes 1 --warmup 0 --chart c.png </dev/null >refused.out 2>refused.err || status=$?
[ "$status" = 2 ] || fail "--chart c.png: exit code $status, not 2: $(cat refused.err)"
[ ! -s refused.out ] || fail "--chart c.png: a report begun: $(cat refused.out)"
expected="orvmark: --chart: c.png: this build writes no PNG (it was built without cairo); name an .svg file"
[ "$(tr -d '\r' <refused.err)" = "$expected" ] || fail "--chart c.png: $(cat refused.err)"
[ ! -e c.png ] || fail "--chart c.png: a file made"

# The SVG chart: an SVG document of 800 x 500 pixels, the measured line and a
# marker at each row of the JSON written beside it, left to right.
run "$orvmark" scaling --passes 1 --warmup 0 --chart c.svg --json s.json </dev/null >svg.out 2>svg.err ||
  fail "the scaling run: $(cat svg.err)"
python3 - c.svg s.json <<'PYTHON' || fail "the chart c.svg"
import json, sys, xml.etree.ElementTree as ET
svg = "{http://www.w3.org/2000/svg}"
root = ET.parse(sys.argv[1]).getroot()
rows = json.load(open(sys.argv[2]))["rows"]
assert root.tag == svg + "svg" and root.get("width") == "800px" and root.get("height") == "500px", root.attrib
measured = [e for e in root.iter(svg + "polyline") if e.get("stroke") == "#1f5fb4"]
assert len(measured) == 2, "the measured line and its legend's"
points = [tuple(map(float, p.split(","))) for p in measured[0].get("points").split()]
markers = [(float(c.get("cx")), float(c.get("cy"))) for c in root.iter(svg + "circle")]
assert len(points) == len(rows) and markers == points, (points, markers, len(rows))
assert all(a[0] < b[0] for a, b in zip(points, points[1:])), points
titles = [t.text for t in root.iter(svg + "text") if (t.text or "").startswith("orvmark scaling: ")]
assert len(titles) == 1, titles
print("c.svg: %d points, %s" % (len(points), titles[0]))
PYTHON

# orvmark-render's PNG: every chunk's CRC, the image data inflated (zlib
# checks their Adler-32) and unfiltered, 800 x 600 8-bit RGB.
run "$render" --scene 6 --kernel six-lane --png frame.png </dev/null >render.out 2>render.err ||
  fail "orvmark-render: $(cat render.err)"
read_png='
import struct, sys, zlib
def pixels(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        assert zlib.crc32(kind + body) == crc, (path, kind)
        if kind == b"IHDR": header = struct.unpack(">IIBBBBB", body)
        if kind == b"IDAT": idat += body
        at += 12 + length
    width, height = header[0], header[1]
    assert header[2:] == (8, 2, 0, 0, 0), (path, header)
    raw, stride, rows, previous = zlib.decompress(idat), width * 3, [], bytes(width * 3)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b, c = previous[i], previous[i - 3] if i >= 3 else 0
            p = a + b - c
            paeth = a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else b if abs(p - b) <= abs(p - c) else c
            line[i] = (line[i] + (0, a, b, (a + b) // 2, paeth)[kind]) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, b"".join(rows)
'
python3 -c "$read_png"'
width, height, frame = pixels("frame.png")
assert (width, height) == (800, 600), (width, height)
' || fail "orvmark-render's frame.png"

if [ ! -x "$linux_render" ]; then
  echo "no orvmark-render of the Linux build at $linux_render: the frame not compared; skipped"
  exit 77
fi
"$linux_render" --scene 6 --kernel six-lane --png linux.png >/dev/null || fail "the Linux build's orvmark-render"
python3 -c "$read_png"'
assert pixels("frame.png") == pixels("linux.png"), "the frames differ"
' || fail "frame.png against the Linux build's"
echo "the SVG chart, the PNG chart refused, and orvmark-render's PNG the Linux build's frame"
