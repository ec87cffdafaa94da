#!/usr/bin/env python3
"""Starts a program and tells which folders' list.txt it read.

usage: start_read_probe.py SECONDS FOLDER... -- PROGRAM [ARGUMENT...]

Watches each FOLDER with inotify (which, unlike access times, every mount
reports), starts PROGRAM, and waits up to SECONDS for a list.txt in one of
them to be opened and closed again. A second more is given for any other
list.txt to be read too; then the program is ended and every FOLDER whose
list.txt was read is printed, one a line. Exit status: 0 when one was read,
1 when none was within SECONDS, 2 when the program ended by itself first.
"""
import ctypes
import os
import select
import struct
import subprocess
import sys
import tempfile
import time

IN_OPEN = 0x00000020
IN_CLOSE_NOWRITE = 0x00000010
IN_NONBLOCK = 0o4000
HEADER = struct.Struct("iIII")


def main():
    args = sys.argv[1:]
    if "--" not in args or args.index("--") < 2:
        sys.exit(__doc__)
    split = args.index("--")
    seconds = float(args[0])
    folders = args[1:split]
    command = args[split + 1:]

    libc = ctypes.CDLL(None, use_errno=True)
    fd = libc.inotify_init1(IN_NONBLOCK)
    if fd < 0:
        sys.exit("inotify_init1: " + os.strerror(ctypes.get_errno()))
    folder_of = {}
    for folder in folders:
        wd = libc.inotify_add_watch(fd, os.fsencode(folder), IN_OPEN | IN_CLOSE_NOWRITE)
        if wd < 0:
            sys.exit("inotify_add_watch " + folder + ": " + os.strerror(ctypes.get_errno()))
        folder_of[wd] = folder

    errors = tempfile.TemporaryFile()
    program = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=errors)
    opened = set()
    read = []
    deadline = time.monotonic() + seconds
    status = 1
    try:
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                break
            if program.poll() is not None:
                if status != 0:
                    status = 2
                break
            ready, _, _ = select.select([fd], [], [], min(left, 0.2))
            if not ready:
                continue
            data = os.read(fd, 65536)
            at = 0
            while at < len(data):
                wd, mask, _, length = HEADER.unpack_from(data, at)
                name = data[at + HEADER.size:at + HEADER.size + length].rstrip(b"\0")
                at += HEADER.size + length
                if name != b"list.txt":
                    continue
                if mask & IN_OPEN:
                    opened.add(wd)
                elif mask & IN_CLOSE_NOWRITE and wd in opened and folder_of[wd] not in read:
                    read.append(folder_of[wd])
                    if status != 0:
                        status = 0
                        deadline = min(deadline, time.monotonic() + 1.0)
    finally:
        if program.poll() is None:
            program.terminate()
            try:
                program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
        os.close(fd)
    if status == 2:
        errors.seek(0)
        sys.stderr.write("the program ended by itself (status %d): %s\n"
                         % (program.returncode, errors.read().decode(errors="replace")))
    for folder in read:
        print(folder)
    sys.exit(status)


if __name__ == "__main__":
    main()
