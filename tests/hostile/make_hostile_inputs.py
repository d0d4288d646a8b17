#!/usr/bin/env python3
"""Writes damaged and hostile input files for hostile_inputs_test.sh.

Usage: make_hostile_inputs.py OUT_FOLDER

Everything is made here from a fixed seed, so two runs write the same bytes.
Beside the inputs goes manifest.json: what each input holds when read the way
the program must read it (counts of sentences that survive the damage, the
names of the waypoints that must load, the lines of the database that are
lost), so that the test compares against facts of the input and never against
what the program happened to print once.
"""

import functools
import json
import math
import os
import random
import struct
import sys
import zipfile
import zlib

SEED = 20240323
DAY_SECONDS = 86400
DAMAGED_SHARE = 0.01


# --- NMEA text ---------------------------------------------------------------------------------


def checksum(body):
    """XOR of the bytes, folded in halves: a day of sentences sums in a blink."""
    data = body.encode("ascii")
    value = int.from_bytes(data, "little")
    width = len(data)
    while width > 1:
        half = (width + 1) // 2
        value = (value & ((1 << (8 * half)) - 1)) ^ (value >> (8 * half))
        width = half
    return value


def sentence(body):
    """'$BODY*HH' + CR LF, as a receiver sends it."""
    return ("$%s*%02X\r\n" % (body, checksum(body))).encode("ascii")


def is_intact(line):
    """True when `line` is still a whole sentence with a checksum that matches."""
    if len(line) < 6 or line[:1] != b"$" or not line.endswith(b"\r\n"):
        return False
    text = line[1:-2]
    star = text.find(b"*")
    if star < 0 or len(text) - star - 1 != 2 or b"\r" in text or b"\n" in text:
        return False
    try:
        wanted = int(text[star + 1:], 16)
    except ValueError:
        return False
    value = 0
    for byte in text[:star]:
        value ^= byte
    return value == wanted


def degrees_minutes(value, digits, positive, negative, minutes_decimals=5):
    hemisphere = positive if value >= 0 else negative
    value = abs(value)
    whole = int(value)
    minutes = (value - whole) * 60.0
    text = "%0*d%0*.*f" % (digits, whole, 3 + minutes_decimals, minutes_decimals, minutes)
    if text[digits:].startswith("60"):  # rounding reached a whole degree
        text = "%0*d%0*.*f" % (digits, whole + 1, 3 + minutes_decimals, minutes_decimals, 0.0)
    return text, hemisphere


# A drive round a circle of one hour at 20 m/s: every fix lies 20 m beyond the
# last, far above the 5 m a point needs to be kept, so every sound second is a
# point, and every point must lie on the circle.
CENTRE_LAT = 48.0
CENTRE_LON = 11.5
SPEED_MS = 20.0
LAP_SECONDS = 3600
RADIUS_M = SPEED_MS * LAP_SECONDS / (2 * math.pi)
METRES_PER_DEGREE = 111320.0
CIRCLE = {"lat": CENTRE_LAT, "lon": CENTRE_LON, "radius_m": RADIUS_M,
          "metres_per_degree": METRES_PER_DEGREE}


def circle_position(second):
    angle = 2 * math.pi * (second % LAP_SECONDS) / LAP_SECONDS
    lat = CENTRE_LAT + RADIUS_M * math.cos(angle) / METRES_PER_DEGREE
    lon = CENTRE_LON + RADIUS_M * math.sin(angle) / (
        METRES_PER_DEGREE * math.cos(math.radians(CENTRE_LAT)))
    course = (math.degrees(angle) + 90.0) % 360.0
    return lat, lon, course


@functools.lru_cache(maxsize=4)
def satellite_sentences(minute, satellites):
    """GSV sentences of one minute: the sky changes slowly."""
    messages = (satellites + 3) // 4
    lines = []
    for number in range(messages):
        fields = []
        for prn in range(number * 4 + 1, min(satellites, number * 4 + 4) + 1):
            fields.append("%02d,%02d,%03d,%02d" % (prn, (prn * 7) % 80 + 5,
                                                   (prn * 37 + minute) % 360,
                                                   20 + (prn * 3 + minute) % 25))
        lines.append(sentence("GPGSV,%d,%d,%02d,%s" % (messages, number + 1, satellites,
                                                      ",".join(fields))))
    return lines


GSA = sentence("GPGSA,A,3,01,03,06,09,11,14,17,19,22,24,28,31,1.4,0.8,1.1")


def second_sentences(second, date="230324", satellites=16):
    """The sentences of one second: GGA, GSA, GSV x n, RMC."""
    hh, mm, ss = second // 3600, second // 60 % 60, second % 60
    time = "%02d%02d%02d.00" % (hh, mm, ss)
    lat, lon, course = circle_position(second)
    la, ns = degrees_minutes(lat, 2, "N", "S")
    lo, ew = degrees_minutes(lon, 3, "E", "W")
    altitude = 520.0 + 80.0 * math.sin(second / 900.0)
    lines = [sentence("GPGGA,%s,%s,%s,%s,%s,1,12,0.8,%.1f,M,47.0,M,," %
                      (time, la, ns, lo, ew, altitude))]
    lines.append(GSA)
    lines.extend(satellite_sentences(second // 60, satellites))
    lines.append(sentence("GPRMC,%s,A,%s,%s,%s,%s,%.2f,%.2f,%s,003.1,E,A" %
                          (time, la, ns, lo, ew, SPEED_MS * 3600 / 1852.0, course, date)))
    return lines


def mnemonic(line):
    return line[3:6].decode("ascii")


def noise(rng, count, forbidden=b"\n"):
    """`count` random bytes, none of them in `forbidden`."""
    data = rng.randbytes(count)
    for byte in forbidden:
        data = data.replace(bytes([byte]), b"#")
    return data


def damage_line(rng, line, kind):
    """The damaged bytes of `line`, whether they end without a line break (the
    next line then runs into them) and whether the sentence itself survives
    (None: its data is whole, its line end is not)."""
    if kind == "checksum":
        star = line.rindex(b"*")
        old = int(line[star + 1:star + 3], 16)
        new = (old + rng.randrange(1, 256)) % 256
        return line[:star + 1] + b"%02X" % new + b"\r\n", False, False
    if kind == "cut":
        at = rng.randrange(1, len(line) - 3)
        if rng.random() < 0.5:
            return line[:at] + b"\r\n", False, False
        return line[:at], True, False
    if kind == "flip":
        while True:
            at = rng.randrange(len(line))
            damaged = bytearray(line)
            damaged[at] ^= 1 << rng.randrange(8)
            damaged = bytes(damaged)
            if is_intact(damaged):  # a flip of a hex digit's case is no damage
                continue
            # With its CR changed, the sentence ends in LF alone and a stray byte after
            # its checksum: whole data a reader may take or leave.
            survives = None if at == len(line) - 2 else False
            return damaged, not damaged.endswith(b"\n"), survives
    if kind == "junk":
        junk = noise(rng, rng.randrange(1, 200), b"\r\n")
        if rng.random() < 0.5:
            return junk + b"\r\n" + line, False, True  # a junk line before a whole sentence
        return junk + line, False, False
    raise ValueError(kind)


def write_day_log(folder, rng):
    """24 h at 1 Hz, 1 % of the sentences damaged. Returns the manifest entry."""
    seconds = [second_sentences(s) for s in range(DAY_SECONDS)]
    # Which second each line belongs to, in file order.
    owners = [s for s in range(DAY_SECONDS) for _ in seconds[s]]
    flat = [line for lines in seconds for line in lines]
    # The first and last two seconds stay whole: they fix the first and last fix time.
    first_damageable = len(seconds[0]) * 2
    last_damageable = len(flat) - len(seconds[-1]) * 2
    count = int(len(flat) * DAMAGED_SHARE)
    damaged_at = sorted(rng.sample(range(first_damageable, last_damageable), count))
    kinds = ["checksum", "cut", "flip", "junk"]
    damage = {index: kinds[rng.randrange(len(kinds))] for index in damaged_at}

    hurt_seconds = set()
    kind_counts = {kind: 0 for kind in kinds}
    intact = {"GGA": 0, "RMC": 0}
    doubtful = {"GGA": 0, "RMC": 0}
    joins_next = False
    out = bytearray()
    for index, line in enumerate(flat):
        survives = not joins_next  # else the line before ran into this one
        joins_next = False
        if index in damage:
            kind = damage[index]
            kind_counts[kind] += 1
            line, joins_next, damaged_survives = damage_line(rng, line, kind)
            survives = survives and damaged_survives
        if survives is not True:
            hurt_seconds.add(owners[index])
        if mnemonic(flat[index]) in intact:
            if survives is True:
                intact[mnemonic(flat[index])] += 1
            elif survives is None:
                doubtful[mnemonic(flat[index])] += 1
        out += line
    path = os.path.join(folder, "day.nmea")
    with open(path, "wb") as f:
        f.write(out)
    lines = out.count(b"\n") + (0 if out.endswith(b"\n") else 1)
    return {
        "file": "day.nmea",
        "bytes": len(out),
        "lines": lines,
        "sentences": len(flat),
        "damaged": count,
        "damage": kind_counts,
        # Whole sentences, and those whose data is whole behind a damaged line end.
        "gga_intact": intact["GGA"],
        "gga_doubtful": doubtful["GGA"],
        "rmc_intact": intact["RMC"],
        "rmc_doubtful": doubtful["RMC"],
        # Every second with all its sentences whole is a point; none can be
        # a point without its RMC.
        "points_min": DAY_SECONDS - len(hurt_seconds),
        "points_max": intact["RMC"] + doubtful["RMC"],
        "first_fix": "2024-03-23T00:00:00",
        "last_fix": "2024-03-23T23:59:59",
        "trip_nm": SPEED_MS * (DAY_SECONDS - 1) / 1852.0,
        "circle": CIRCLE,
    }


def write_nul_and_long_lines(folder, rng):
    """Ten minutes of sound sentences with NUL bytes and 1 MB lines among them."""
    seconds = 600
    out = bytearray()
    hurt = set()
    long_lines = 0
    for second in range(seconds):
        lines = second_sentences(second, satellites=8)
        if second == 100:
            # A 1 MB line of noise (no LF in it) on a line of its own.
            out += noise(rng, 1 << 20) + b"\r\n"
            long_lines += 1
        if second == 200:
            # 1 MB of NUL bytes that runs straight into the GGA: that GGA is lost.
            out += b"\0" * (1 << 20)
            long_lines += 1
            hurt.add(second)
        if second == 300:
            # NUL bytes between sentences, on lines of their own and before a "$".
            out += b"\0\0\0\0\r\n\0\0\0"
            hurt.add(second)
        if second == 400:
            # A NUL inside the latitude of the GGA and the RMC: it leaves the XOR
            # checksum as it was, and a reader that ends a field at a NUL takes a
            # latitude up to 185 m off.
            for index in (0, len(lines) - 1):
                at = lines[index].index(b",N,") - 4
                lines[index] = lines[index][:at] + b"\0" + lines[index][at:]
            hurt.add(second)
        if second == 450:
            # 1 MB of "$" and commas: looks like sentences, is none.
            out += (b"$GPGGA," * ((1 << 20) // 7)) + b"\r\n"
            long_lines += 1
        for line in lines:
            out += line
    # The file ends in a 1 MB line without any line break.
    out += b"$GPRMC," + b"9" * (1 << 20)
    long_lines += 1
    with open(os.path.join(folder, "nul-long.nmea"), "wb") as f:
        f.write(out)
    return {
        "file": "nul-long.nmea",
        "bytes": len(out),
        "long_lines": long_lines,
        "points_min": seconds - len(hurt),
        "points_max": seconds,
        "first_fix": "2024-03-23T00:00:00",
        "last_fix": "2024-03-23T00:09:59",
        "circle": CIRCLE,
    }


# --- KML, KMZ, GPX -------------------------------------------------------------------------------

# Far enough apart (km) that every point is a waypoint of its own for any kind of guidance.
PLACES = [("Upper hut", 11.50, 48.25), ("Bridge", 11.56, 48.23), ("Lower hut", 11.62, 48.20)]
LINE_POINTS = 50


def small_kml():
    placemarks = "".join(
        "<Placemark><name>%s</name><Point><coordinates>%.5f,%.5f,0</coordinates></Point>"
        "</Placemark>\n" % place for place in PLACES)
    line = " ".join("%.5f,%.5f,0" % (11.50 + i * 0.0025, 48.25 - i * 0.001)
                    for i in range(LINE_POINTS))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<kml xmlns="http://www.opengis.net/kml/2.2"><Document><name>Huts</name>\n'
            + placemarks +
            "<Placemark><name>Path</name><LineString><coordinates>%s</coordinates>"
            "</LineString></Placemark>\n</Document></kml>\n" % line).encode("utf-8")


def zip_entry(name, crc, compressed, uncompressed_size):
    """A one-entry zip archive around an already deflated stream. The
    inflated size is written as given, so that an archive can lie about it."""
    compressed_size = len(compressed)
    name = name.encode("ascii")
    stamp = (0, 0x5877)  # 2024-03-23 00:00
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 8, stamp[0], stamp[1],
                        crc, compressed_size, uncompressed_size, len(name), 0)
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 8, stamp[0], stamp[1],
                          crc, compressed_size, uncompressed_size, len(name), 0,
                          0, 0, 0, 0, 0)
    body = local + name + compressed
    directory = central + name
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(directory), len(body), 0)
    return body + directory + end


def deflated_run(prefix, filler, repeats, suffix):
    """A raw deflate stream of prefix + filler * repeats + suffix, and its CRC.

    A full flush after each part leaves the compressor as it started, so every
    repeat deflates to the same bytes: gigabytes cost one deflate of `filler`.
    """
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    head = compressor.compress(prefix) + compressor.flush(zlib.Z_FULL_FLUSH)
    piece = compressor.compress(filler) + compressor.flush(zlib.Z_FULL_FLUSH)
    tail = compressor.compress(suffix) + compressor.flush(zlib.Z_FINISH)
    crc = zlib.crc32(prefix)
    for _ in range(repeats):
        crc = zlib.crc32(filler, crc)
    crc = zlib.crc32(suffix, crc)
    return head + piece * repeats + tail, crc & 0xFFFFFFFF


def write_kmz_inputs(folder):
    kml = small_kml()
    with open(os.path.join(folder, "huts.kml"), "wb") as f:
        f.write(kml)
    whole = os.path.join(folder, "huts.kmz")
    with zipfile.ZipFile(whole, "w", zipfile.ZIP_DEFLATED) as archive:
        info = zipfile.ZipInfo("doc.kml", (2024, 3, 23, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        archive.writestr(info, kml)
    data = open(whole, "rb").read()
    directory_at = struct.unpack("<I", data[-6:-2])[0]
    data_at = 30 + len("doc.kml")
    cuts = {
        "in-local-header": 12,
        "in-entry-name": 33,
        "in-deflated-data": data_at + (directory_at - data_at) // 2,
        "before-directory": directory_at,
        "in-directory": directory_at + 20,
        "in-end-record": len(data) - 10,
        "last-byte": len(data) - 1,
    }
    truncated = []
    for label, at in cuts.items():
        name = "huts-cut-%s.kmz" % label
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data[:at])
        truncated.append({"file": name, "bytes": at})

    # A bomb: 3 GiB of blanks inside a sound document from 3 MB, with honest
    # sizes and CRC, so only a bound on what is inflated stops it.
    prefix = kml[:kml.index(b"</Document>")]
    suffix = kml[kml.index(b"</Document>"):]
    filler = b" " * (1 << 20)
    repeats = 3 * 1024
    stream, crc = deflated_run(prefix, filler, repeats, suffix)
    size = len(prefix) + len(filler) * repeats + len(suffix)
    with open(os.path.join(folder, "bomb.kmz"), "wb") as f:
        f.write(zip_entry("doc.kml", crc, stream, size))
    # The same 1 GiB stream whose headers claim a kilobyte.
    stream, crc = deflated_run(prefix, filler, 1024, suffix)
    with open(os.path.join(folder, "bomb-lying.kmz"), "wb") as f:
        f.write(zip_entry("doc.kml", crc, stream, 1000))
    # A small entry whose headers claim nearly 4 GiB.
    small = zlib.compressobj(9, zlib.DEFLATED, -15)
    stream = small.compress(kml) + small.flush()
    with open(os.path.join(folder, "huge-claim.kmz"), "wb") as f:
        f.write(zip_entry("doc.kml", zlib.crc32(kml), stream, 0xFFFFFFF0))
    return {
        "kml": "huts.kml",
        "kmz": "huts.kmz",
        "places": [place[0] for place in PLACES],
        "line_points": LINE_POINTS,
        "truncated": truncated,
        "bomb": {"file": "bomb.kmz", "inflated": size},
        "bomb_lying": {"file": "bomb-lying.kmz", "claimed": 1000},
        "huge_claim": {"file": "huge-claim.kmz", "claimed": 0xFFFFFFF0},
    }


DEPTH = 10**6


def write_deep_xml(folder):
    """Documents nested a million elements deep, once closed and once left open."""
    opened = "<Folder>" * DEPTH
    closed = "</Folder>" * DEPTH
    kml_head = ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<kml xmlns="http://www.opengis.net/kml/2.2"><Document>\n'
                "<Placemark><name>Upper hut</name><Point><coordinates>11.5,48.25,0"
                "</coordinates></Point></Placemark>\n")
    kml_tail = ("\n<Placemark><name>Lower hut</name><Point><coordinates>11.62,48.2,0"
                "</coordinates></Point></Placemark>\n</Document></kml>\n")
    with open(os.path.join(folder, "deep.kml"), "w", encoding="utf-8") as f:
        f.write(kml_head + opened + closed + kml_tail)
    with open(os.path.join(folder, "deep-open.kml"), "w", encoding="utf-8") as f:
        f.write(kml_head + opened + "\n")

    trkpts = "".join(
        '<trkpt lat="%.5f" lon="%.5f"><time>2024-03-23T12:00:%02dZ</time></trkpt>\n' %
        (48.25 - i * 0.001, 11.5 + i * 0.001, i) for i in range(20))
    gpx_head = ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<gpx version="1.1" creator="hostile" xmlns="http://www.topografix.com/GPX/1/1">\n'
                '<wpt lat="48.25" lon="11.5"><name>Upper hut</name></wpt>\n'
                "<trk><name>Down</name><trkseg>\n" + trkpts + "</trkseg></trk>\n<extensions>")
    deep_open = "<x>" * DEPTH
    deep_closed = "</x>" * DEPTH
    with open(os.path.join(folder, "deep.gpx"), "w", encoding="utf-8") as f:
        f.write(gpx_head + deep_open + deep_closed + "</extensions>\n</gpx>\n")
    with open(os.path.join(folder, "deep-open.gpx"), "w", encoding="utf-8") as f:
        f.write(gpx_head + deep_open + "\n")
    return {
        "depth": DEPTH,
        "kml": {"file": "deep.kml", "waypoints": ["Upper hut", "Lower hut"]},
        "kml_open": {"file": "deep-open.kml"},
        "gpx": {"file": "deep.gpx", "waypoints": ["Upper hut"], "track_points": 20},
        # The line of the element left open last: the innermost <x>.
        "gpx_open": {"file": "deep-open.gpx", "line": gpx_head.count("\n") + 1},
    }


# --- The navigation database ---------------------------------------------------------------------

HEAD_LINES = [
    "POVRPVD,Orvelle Recorder 7 Beta,v7.9.85",
    "POVRCRT,Copyright 2010,Orvelle Records2010",
    "POVRWRG,WARNING!,Please!,Do NOT change or delete this file!",
    "POVRWRG,WARNING!,The file contains the DATA BASE of -",
    "POVRWRG,WARNING!,- Navigation System.",
    "POVRWRG,WARNING!,If you definitely removed the software from system,-",
    "POVRWRG,WARNING!,-, you could remove the file too.",
]
ROUTE_BUDGET = 42
DOUBLED_WAYPOINTS = 40000  # route name and waypoint names (each with its comma) per RTE sentence


def rte_sentences(name, waypoints):
    groups, group, used = [], [], 0
    for waypoint in waypoints:
        cost = len(waypoint) + 1
        if group and used + cost > ROUTE_BUDGET - (len(name) + 1):
            groups.append(group)
            group, used = [], 0
        group.append(waypoint)
        used += cost
    groups.append(group)
    return [sentence("GPRTE,%d,%d,C,%s,%s" % (len(groups), i + 1, name, ",".join(g)))
            for i, g in enumerate(groups)]


def is_lost_database_line(line):
    """A line whose loss is worth a message: not blank, not a whole head line."""
    if not line.strip(b" \t\r\n"):
        return False
    own_head = line.startswith(b"$POVR") and not line.startswith(b"$POVRWPD")
    return not (own_head and line.endswith(b"\r\n"))


def write_databases(folder, rng):
    waypoints = []
    for i in range(40):
        name = "Hut %02d" % i
        lat = 47.0 + i * 0.05
        lon = 10.0 + (i % 7) * 0.11
        waypoints.append((name, lat, lon, "Shelter %d" % i if i % 3 == 0 else ""))
    routes = [("Ridge walk", [w[0] for w in waypoints[:14]]),
              ("Valley", [w[0] for w in waypoints[10:16]]),
              ("Short", [waypoints[20][0], waypoints[21][0]])]
    lines = [sentence(text) for text in HEAD_LINES]
    for name, lat, lon, description in waypoints:
        la, ns = degrees_minutes(lat, 2, "N", "S", 4)
        lo, ew = degrees_minutes(lon, 3, "E", "W", 4)
        lines.append(sentence("POVRWPD,%s,%s" % (name, description)))
        lines.append(sentence("GPWPL,%s,%s,%s,%s,%s" % (la, ns, lo, ew, name)))
    route_lines = {}
    for name, names in routes:
        route_lines[name] = rte_sentences(name, names)
        lines.extend(route_lines[name])

    def write(subfolder, content):
        os.makedirs(os.path.join(folder, subfolder), exist_ok=True)
        with open(os.path.join(folder, subfolder, "NaviStor7.ovr"), "wb") as f:
            f.write(content)

    write("db-sound", b"".join(lines))

    # Every line cut short at a random place; the line end stays.
    cut = []
    for line in lines:
        while True:
            piece = line[:rng.randrange(1, len(line) - 2)] + b"\r\n"
            if not is_intact(piece):  # "*00" cut to "*0" would still read
                break
        cut.append(piece)
    write("db-cut", b"".join(cut))

    # The same waypoints twice, as two copies of the file run together: each
    # second record only moves its twin to the end of the list.
    doubled = [sentence(text) for text in HEAD_LINES]
    twins = []
    for i in range(DOUBLED_WAYPOINTS):
        la, ns = degrees_minutes(45.0 + (i // 200) * 0.01, 2, "N", "S", 4)
        lo, ew = degrees_minutes(10.0 + (i % 200) * 0.01, 3, "E", "W", 4)
        twins.append(sentence("GPWPL,%s,%s,%s,%s,W%05d" % (la, ns, lo, ew, i)))
    write("db-doubled", b"".join(doubled + twins + twins))

    # A NUL byte in a name leaves the checksum as it was; the name must not
    # come back cut at it without a word.
    nul = [sentence(text) for text in HEAD_LINES] + lines[7:13]
    nul.append(b"$GPWPL,4807.0380,N,01131.0020,E,Nul\0hut*%02X\r\n" %
               checksum("GPWPL,4807.0380,N,01131.0020,E,Nulhut"))
    write("db-nul", b"".join(nul))

    # Every third line cut, and the middle sentence of the long route: what
    # is left whole must load.
    long_route = route_lines["Ridge walk"]
    middle = lines.index(long_route[len(long_route) // 2])
    partly = []
    lost_waypoints = set()
    for index, line in enumerate(lines):
        if index % 3 == 2 or index == middle:
            while True:
                piece = line[:rng.randrange(1, len(line) - 2)] + b"\r\n"
                if not is_intact(piece):
                    break
            line = piece
        partly.append(line)
    for index, (name, _, _, _) in enumerate(waypoints):
        wpl = 7 + 2 * index + 1
        if not is_intact(partly[wpl]):
            lost_waypoints.add(name)
    write("db-partly-cut", b"".join(partly))
    whole_routes = [name for name, _ in routes
                    if all(is_intact(partly[lines.index(s)]) for s in route_lines[name])]
    damaged = sum(is_lost_database_line(l) for l in partly if not is_intact(l))
    # Whole RTE sentences of a route that lost one may be left out as well.
    orphans = sum(1 for name, _ in routes if name not in whole_routes
                  for line in route_lines[name] if is_intact(partly[lines.index(line)]))
    return {
        "sound": {"folder": "db-sound", "waypoints": len(waypoints), "routes":
                  {name: len(names) for name, names in routes}},
        "cut": {"folder": "db-cut", "unread": sum(is_lost_database_line(l) for l in cut)},
        "doubled": {"folder": "db-doubled", "waypoints": DOUBLED_WAYPOINTS},
        "nul": {"folder": "db-nul", "waypoints": [w[0] for w in waypoints[:3]],
                "nul_name": "Nul\0hut"},
        "partly_cut": {
            "folder": "db-partly-cut",
            "unread_min": damaged,
            "unread_max": damaged + orphans,
            "waypoints": sorted(w[0] for w in waypoints if w[0] not in lost_waypoints),
            "whole_routes": whole_routes,
            "route_missing_a_sentence": "Ridge walk",
        },
    }


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(SEED)
    manifest = {
        "day": write_day_log(folder, rng),
        "nul_long": write_nul_and_long_lines(folder, rng),
        "kmz": write_kmz_inputs(folder),
        "deep": write_deep_xml(folder),
        "database": write_databases(folder, rng),
    }
    with open(os.path.join(folder, "manifest.json"), "w") as f:
        json.dump(manifest, f, indent=1, sort_keys=True)


if __name__ == "__main__":
    main()
