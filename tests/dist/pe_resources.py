#!/usr/bin/env python3
"""Reads what a Windows program says about itself: its version resource and its manifest.

    pe_resources.py FILE version    the fixed file and product versions, then NAME=VALUE lines
                                    of the string table of the version resource
    pe_resources.py FILE manifest   the manifest's text
"""
import struct
import sys

RT_VERSION = 16
RT_MANIFEST = 24


def sections(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise SystemExit("not a PE file")
    count, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    magic = struct.unpack_from("<H", data, pe + 24)[0]
    directories = pe + 24 + (96 if magic == 0x10B else 112)
    rsrc_rva, _ = struct.unpack_from("<II", data, directories + 2 * 8)
    table = pe + 24 + optional_size
    result = []
    for i in range(count):
        _, vsize, rva, rawsize, rawptr = struct.unpack_from("<8sIIII", data, table + 40 * i)
        result.append((rva, max(vsize, rawsize), rawptr))
    return rsrc_rva, result


def offset_of(rva, table):
    for start, size, raw in table:
        if start <= rva < start + size:
            return raw + rva - start
    raise SystemExit("address outside the file's sections")


def resources(data, kind):
    """The data of every resource of one type, whatever its name and language."""
    rsrc_rva, table = sections(data)
    base = offset_of(rsrc_rva, table)

    def entries(directory):
        named, ids = struct.unpack_from("<12xHH", data, base + directory)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, base + directory + 16 + 8 * i)
            yield name, target

    def leaves(target):
        if target & 0x80000000:
            for _, child in entries(target & 0x7FFFFFFF):
                yield from leaves(child)
        else:
            rva, size = struct.unpack_from("<II", data, base + target)
            start = offset_of(rva, table)
            yield data[start:start + size]

    for name, target in entries(0):
        if name == kind:
            yield from leaves(target)


def version_strings(block):
    """The fixed versions and the StringFileInfo values of a VS_VERSIONINFO block."""
    def node(at):
        length, value_length, is_text = struct.unpack_from("<HHH", block, at)
        key_end = at + 6
        while block[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = block[at + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        return length, value_length, is_text, key, value_at

    length, value_length, _, key, value_at = node(0)
    if key != "VS_VERSION_INFO":
        raise SystemExit("no VS_VERSION_INFO")
    signature, _, fms, fls, pms, pls = struct.unpack_from("<IIIIII", block, value_at)
    if signature != 0xFEEF04BD:
        raise SystemExit("no fixed file information")
    lines = ["FixedFileVersion=%d.%d.%d.%d" % (fms >> 16, fms & 0xFFFF, fls >> 16, fls & 0xFFFF),
             "FixedProductVersion=%d.%d.%d.%d" % (pms >> 16, pms & 0xFFFF, pls >> 16, pls & 0xFFFF)]

    def children(start, end):
        at = (start + 3) & ~3
        while at < end:
            child_length = struct.unpack_from("<H", block, at)[0]
            if child_length == 0:
                break
            yield at, child_length
            at = (at + child_length + 3) & ~3

    for at, size in children(value_at + value_length, length):
        _, _, _, key, child_value = node(at)
        if key != "StringFileInfo":
            continue
        for table_at, table_size in children(child_value, at + size):
            _, _, _, _, strings_at = node(table_at)
            for string_at, string_size in children(strings_at, table_at + table_size):
                _, chars, _, name, text_at = node(string_at)
                text = block[text_at:text_at + 2 * chars].decode("utf-16-le").rstrip("\0")
                lines.append("%s=%s" % (name, text))
    return lines


def main():
    path, what = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        data = f.read()
    if what == "version":
        for block in resources(data, RT_VERSION):
            print("\n".join(version_strings(block)))
    elif what == "manifest":
        for block in resources(data, RT_MANIFEST):
            print(block.decode("utf-8"))
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()
