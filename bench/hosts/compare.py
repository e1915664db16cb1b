"""Compares the selections the two hosts made for each case: identical
bytes, pixels on different sides of half-selected, and the outline distance
(largest distance from a boundary pixel of one selection to the nearest
boundary pixel of the other, in pixels)."""
import math
import sys


def read_pgm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":  # a comment runs to the end of its line
            at = data.index(b"\n", at)
            continue
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:at + 1 + width * height]


def boundary(width, height, mask):
    inside = [v >= 128 for v in mask]
    points = []
    for y in range(height):
        for x in range(width):
            if not inside[y * width + x]:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if not (0 <= nx < width and 0 <= ny < height) or not inside[ny * width + nx]:
                    points.append((x, y))
                    break
    return inside, points


def farthest(points, others):
    worst = 0.0
    for x, y in points:
        worst = max(worst, min(math.hypot(x - ox, y - oy) for ox, oy in others))
    return worst


def main(folder, names):
    print("%-13s %9s %9s %8s %8s" % ("case", "identical", "differ", "outline", "selected"))
    for name in names:
        w2, h2, m2 = read_pgm("%s/%s.gimp2.pgm" % (folder, name))
        w3, h3, m3 = read_pgm("%s/%s.gimp3.pgm" % (folder, name))
        if (w2, h2) != (w3, h3):
            print("%-13s sizes differ" % name)
            continue
        in2, b2 = boundary(w2, h2, m2)
        in3, b3 = boundary(w3, h3, m3)
        differ = sum(a != b for a, b in zip(in2, in3))
        outline = max(farthest(b2, b3), farthest(b3, b2)) if b2 and b3 else float("nan")
        print("%-13s %9s %9d %8.2f %8d" % (name, "yes" if m2 == m3 else "no", differ, outline,
                                          sum(in2)))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
