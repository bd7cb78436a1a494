"""cmake/privatenet.py: the relay tests pass while another program holds UDP
60000 and 60001 in the shared network; without a namespace it names the port held."""

import os
import socket
import subprocess
import sys
import unittest

SOURCE = os.environ.get('KELVARA_SOURCE_DIR', os.path.join(os.path.dirname(__file__), '..', '..'))
WRAPPER = os.path.join(SOURCE, 'cmake', 'privatenet.py')
UDP_TEST = os.environ.get('KELVARA_UDP_TEST', '')


def namespaces_allowed():
    probe = subprocess.run([sys.executable, '-c',
                            'import ctypes,sys; sys.exit(ctypes.CDLL(None).unshare(0x40000000) != 0)'])
    return probe.returncode == 0


def run(args, shared=False):
    env = dict(os.environ)
    env.pop('KELVARA_SHARED_NETWORK', None)
    if shared:
        env['KELVARA_SHARED_NETWORK'] = '1'
    return subprocess.run([sys.executable, WRAPPER] + args, env=env, capture_output=True, text=True, timeout=100)


class HeldPorts:
    """Another program on the relay's ports."""

    def __enter__(self):
        self.sockets = []
        for port in (60000, 60001):
            s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            try:
                s.bind(('127.0.0.1', port))
            except OSError:
                s.close()  # held already by another program: just as good
                continue
            self.sockets.append(s)
        return self

    def __exit__(self, *exc):
        for s in self.sockets:
            s.close()


def ports_held():
    for port in (60000, 60001):
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            try:
                s.bind(('127.0.0.1', port))
            except OSError:
                return True
    return False


BIND_BOTH = ('import socket\n'
             'a = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); a.bind(("127.0.0.1", 60000))\n'
             'b = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); b.bind(("127.0.0.1", 60001))\n'
             'a.sendto(b"ping", ("127.0.0.1", 60001)); assert b.recv(16) == b"ping"\n')


class PrivateNetTest(unittest.TestCase):

    @unittest.skipUnless(namespaces_allowed(), 'no network namespace for this user')
    def test_network_test_passes_while_the_ports_are_held(self):
        self.assertTrue(UDP_TEST and os.path.exists(UDP_TEST), 'the UDP link test is not built: %r' % UDP_TEST)
        with HeldPorts():
            done = run([UDP_TEST])
        self.assertEqual(done.returncode, 0, done.stdout[-3000:] + done.stderr[-3000:])
        self.assertIn('network namespace of its own', done.stderr)

    @unittest.skipUnless(namespaces_allowed(), 'no network namespace for this user')
    def test_loopback_is_up_and_private(self):
        with HeldPorts():
            done = run([sys.executable, '-c', BIND_BOTH])
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_shared_network_names_the_held_ports(self):
        with HeldPorts():
            done = run([sys.executable, '-c', BIND_BOTH], shared=True)
        self.assertEqual(done.returncode, 1)
        self.assertIn('UDP 127.0.0.1:60000 is held by another program', done.stderr)
        self.assertIn('UDP 127.0.0.1:60001 is held by another program', done.stderr)

    def test_shared_network_with_free_ports_runs_the_test(self):
        if ports_held():
            self.skipTest('another program holds the relay ports')
        done = run([sys.executable, '-c', BIND_BOTH + 'print("ran")'], shared=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.strip(), 'ran')

    def test_exit_code_of_the_test_is_kept(self):
        done = run([sys.executable, '-c', 'import sys; sys.exit(7)'])
        self.assertEqual(done.returncode, 7)


if __name__ == '__main__':
    unittest.main()
