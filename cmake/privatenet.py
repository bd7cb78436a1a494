#!/usr/bin/python3
"""privatenet: runs a test that needs the relay's fixed ports in a network of its own.

    privatenet.py PROGRAM [ARGS...]

The tests of the relay link bind UDP 127.0.0.1:60000 and send to 60001, the ports
the real relay uses. Any other program holding them (a relay, a second test run,
a developer's Kelvara in network mode) would make such a test fail for no fault
of the code. Where a new network namespace can be made (as root, as CI and the
developers run), the test runs in one: its own loopback, brought up here, and
nothing else in it. Otherwise the test runs as it is, after a check that says
which of the ports another program holds.

KELVARA_SHARED_NETWORK=1 skips the namespace (to try the fallback).
"""

import ctypes
import fcntl
import os
import socket
import struct
import sys

CLONE_NEWNET = 0x40000000
SIOCGIFFLAGS = 0x8913
SIOCSIFFLAGS = 0x8914
IFF_UP = 0x1
PORTS = (60000, 60001)


def private_network():
    """A new network namespace with its loopback up; False when not allowed."""
    if os.environ.get('KELVARA_SHARED_NETWORK') == '1':
        return False
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(CLONE_NEWNET) != 0:
        return False
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        request = struct.pack('16sH14x', b'lo', 0)
        flags = struct.unpack('16sH14x', fcntl.ioctl(s.fileno(), SIOCGIFFLAGS, request))[1]
        fcntl.ioctl(s.fileno(), SIOCSIFFLAGS, struct.pack('16sH14x', b'lo', flags | IFF_UP))
    return True


def held_ports():
    held = []
    for port in PORTS:
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            try:
                s.bind(('127.0.0.1', port))
            except OSError as e:
                held.append((port, e.strerror))
    return held


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        isolated = private_network()
    except OSError as e:
        print('privatenet: no loopback in the new network namespace: %s' % e, file=sys.stderr)
        return 1
    if isolated:
        print('privatenet: running in a network namespace of its own', file=sys.stderr)
    else:
        held = held_ports()
        if held:
            for port, why in held:
                print('privatenet: UDP 127.0.0.1:%d is held by another program (%s); the test needs it free. '
                      'Close that program, or run the tests as root so that they get a network of their own.'
                      % (port, why), file=sys.stderr)
            return 1
    sys.stdout.flush()
    sys.stderr.flush()
    os.execvp(sys.argv[1], sys.argv[1:])


if __name__ == '__main__':
    sys.exit(main())
