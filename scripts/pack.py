#!/usr/bin/python3
"""The packages' reproducible steps (cmake/Package.cmake):

    pack.py times EPOCH FOLDER          every file and folder below FOLDER gets the time EPOCH
    pack.py zip EPOCH ZIP BASE NAME     packs BASE/NAME into ZIP as NAME/...
    pack.py sums SUMS FILE...           puts the SHA-256 of each FILE into SUMS

EPOCH is the build's time in seconds since 1970 (SOURCE_DATE_EPOCH, cmake/Release.cmake).

The zip holds the same bytes whatever the folder, the time of the build, the order in which
the file system lists a folder, or the account and umask that made the files: its entries
come in the order of their names (a folder before what it holds), each with the time EPOCH
(as UTC; also as an exact "extended time stamp" field that 7-Zip and Info-ZIP read), plain
MS-DOS attributes and deflate at zlib's level 9.

SUMS (beside the packages, sha256sum's format "<hex>  <name>", sorted by name) is shared by
the builds of both architectures: each one replaces the lines of its own files and keeps
the others' lines while their files are there.
"""
import fcntl
import hashlib
import os
import struct
import sys
import time
import zipfile


def set_times(epoch, folder):
    for top, dirs, files in os.walk(folder):
        for name in files:
            os.utime(os.path.join(top, name), (epoch, epoch), follow_symlinks=False)
    for top, dirs, files in os.walk(folder, topdown=False):
        os.utime(top, (epoch, epoch))


def entries(base, name):
    """(path on disk, name in the zip) of NAME below BASE, folders ending in "/"."""
    def walk(disk, inzip):
        yield disk, inzip + "/"
        for child in sorted(os.listdir(disk)):
            path = os.path.join(disk, child)
            if os.path.islink(path):
                raise SystemExit(f"pack.py: a link in the packaged folder: {path}")
            if os.path.isdir(path):
                yield from walk(path, inzip + "/" + child)
            else:
                yield path, inzip + "/" + child
    yield from walk(os.path.join(base, name), name)


def make_zip(epoch, out, base, name):
    date_time = time.gmtime(epoch)[:6]
    # "UT" extended time stamp: the modification time as seconds, UTC.
    extended = struct.pack("<HHBI", 0x5455, 5, 1, epoch)
    tmp = out + ".tmp"
    with zipfile.ZipFile(tmp, "w") as z:
        for disk, inzip in entries(base, name):
            info = zipfile.ZipInfo(inzip, date_time)
            info.create_system = 0
            info.extra = extended
            if inzip.endswith("/"):
                info.external_attr = 0x10  # FILE_ATTRIBUTE_DIRECTORY
                z.writestr(info, b"")
            else:
                info.external_attr = 0x20  # FILE_ATTRIBUTE_ARCHIVE, as Windows packs a file
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(disk, "rb") as f:
                    z.writestr(info, f.read(), compresslevel=9)
    os.replace(tmp, out)


def sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def update_sums(sums, files):
    folder = os.path.dirname(os.path.abspath(sums))
    names = {}
    for path in files:
        if os.path.dirname(os.path.abspath(path)) != folder:
            raise SystemExit(f"pack.py: {path} is not beside {sums}")
        names[os.path.basename(path)] = sha256(path)
    # The builds of the two architectures may write it at the same time.
    lock = os.open(folder, os.O_RDONLY)
    try:
        fcntl.flock(lock, fcntl.LOCK_EX)
        lines = {}
        if os.path.exists(sums):
            with open(sums, encoding="ascii") as f:
                for line in f:
                    digest, _, name = line.rstrip("\n").partition("  ")
                    if name and name not in names and os.path.exists(os.path.join(folder, name)):
                        lines[name] = digest
        lines.update(names)
        tmp = sums + ".tmp"
        with open(tmp, "w", encoding="ascii", newline="\n") as f:
            for name in sorted(lines):
                f.write(f"{lines[name]}  {name}\n")
        os.replace(tmp, sums)
    finally:
        os.close(lock)


def main(argv):
    if len(argv) >= 3 and argv[0] == "times":
        set_times(int(argv[1]), argv[2])
    elif len(argv) == 5 and argv[0] == "zip":
        make_zip(int(argv[1]), argv[2], argv[3], argv[4])
    elif len(argv) >= 3 and argv[0] == "sums":
        update_sums(argv[1], argv[2:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
