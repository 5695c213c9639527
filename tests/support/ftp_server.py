#!/usr/bin/python3
"""A loopback FTP server for the FTP driver's tests and benchmark.

Usage: ftp_server.py ROOT [--user NAME PASSWORD] [--anonymous DIR]
                          [--read-only SUBDIR] [--quota SUBDIR BYTES]
                          [--hostile SUBDIR] [--throttle BYTES_PER_SECOND]
                          [--listing SUBDIR eplf|vms] [--no-size]
                          [--cut SUBDIR BYTES] [--greeting-delay SECONDS]

Serves ROOT to the user on 127.0.0.1 at a free port and prints that port on
its own line on standard output once it listens. The anonymous login (the
names "anonymous" and "ftp", any password) sees DIR, read-only. Below ROOT:
--read-only makes SUBDIR read-only for the user; --quota makes uploads into
SUBDIR fail with "no space left" after BYTES bytes, the way a full disk does;
--hostile makes the listing of SUBDIR name entries that try to leave their
folder. --throttle slows every data connection down. --listing lists SUBDIR
in the EPLF or VMS style, both without sizes, as some servers do; --no-size
refuses the SIZE command; --cut ends every download from SUBDIR after BYTES
bytes with a positive reply, as a server whose file shrank, or a broken
proxy, would. --greeting-delay keeps each new connection waiting that long
for the server's greeting, as a slow or overloaded site does. Runs until
killed.
"""

import errno
import logging
import os
import stat
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


class Authorizer(DummyAuthorizer):
    """"ftp" is the anonymous user too, as on most servers."""

    def _name(self, username):
        return "anonymous" if username == "ftp" else username

    def validate_authentication(self, username, password, handler):
        return DummyAuthorizer.validate_authentication(self, self._name(username), password,
                                                       handler)

    def get_home_dir(self, username):
        return DummyAuthorizer.get_home_dir(self, self._name(username))

    def has_perm(self, username, perm, path=None):
        return DummyAuthorizer.has_perm(self, self._name(username), perm, path)

    def get_perms(self, username):
        return DummyAuthorizer.get_perms(self, self._name(username))

    def get_msg_login(self, username):
        return DummyAuthorizer.get_msg_login(self, self._name(username))

    def get_msg_quit(self, username):
        return DummyAuthorizer.get_msg_quit(self, self._name(username))

    def impersonate_user(self, username, password):
        pass

    def terminate_impersonation(self, username):
        pass


class QuotaFile:
    """A file being written that runs out of space after `left` bytes."""

    def __init__(self, real, left):
        self._real = real
        self._left = left

    def write(self, data):
        if len(data) > self._left:
            raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))
        self._left -= len(data)
        return self._real.write(data)

    def __getattr__(self, name):
        return getattr(self._real, name)


HOSTILE_LINES = [
    "-rw-r--r--   1 owner    group           5 Jan 01  2020 ../escape.txt",
    "-rw-r--r--   1 owner    group           5 Jan 01  2020 ..",
    "-rw-r--r--   1 owner    group           5 Jan 01  2020 /tmp/absolute.txt",
    "-rw-r--r--   1 owner    group           5 Jan 01  2020 sub/inner.txt",
    "-rw-r--r--   1 owner    group           5 Jan 01  2020 back\\slash.txt",
    "drwxr-xr-x   2 owner    group        4096 Jan 01  2020 ../../up",
    "+s5,r,\t../eplf.txt",
    "01-01-20  10:00AM                    5 ..\\dos.txt",
]


class CutFile:
    """A file being read that ends after `left` bytes."""

    def __init__(self, real, left):
        self._real = real
        self._left = left

    def read(self, size=-1):
        if size < 0 or size > self._left:
            size = self._left
        data = self._real.read(size)
        self._left -= len(data)
        return data

    def __getattr__(self, name):
        return getattr(self._real, name)


VMS_MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"]


def styled_line(style, name, st):
    """One listing line of the real entry `name` in a style without sizes."""
    is_dir = stat.S_ISDIR(st.st_mode)
    if style == "eplf":
        kind = "/" if is_dir else "r"
        return "+i%d,m%d,%s,\t%s" % (st.st_ino, int(st.st_mtime), kind, name)
    t = time.localtime(st.st_mtime)
    when = "%d-%s-%d %02d:%02d" % (t.tm_mday, VMS_MONTHS[t.tm_mon - 1], t.tm_year, t.tm_hour,
                                    t.tm_min)
    shown = name + ".DIR" if is_dir else name
    return "%s;1                  1/3     %s  [OWNER]  (RWED,RWED,RE,)" % (shown, when)


def make_fs(options):
    class FS(AbstractedFS):
        def _inside(self, path, sub):
            base = os.path.realpath(os.path.join(options["root"], sub))
            path = os.path.realpath(path)
            return path == base or path.startswith(base + os.sep)

        def open(self, filename, mode):
            f = AbstractedFS.open(self, filename, mode)
            quota = options.get("quota")
            if quota and ("w" in mode or "a" in mode) and self._inside(filename, quota[0]):
                return QuotaFile(f, quota[1])
            cut = options.get("cut")
            if cut and "r" in mode and self._inside(filename, cut[0]):
                return CutFile(f, cut[1])
            return f

        def format_list(self, basedir, listing, ignore_err=True):
            hostile = options.get("hostile")
            if hostile and self._inside(basedir, hostile):
                for line in HOSTILE_LINES:
                    yield (line + "\r\n").encode("utf8")
            styled = options.get("listing")
            if styled and self._inside(basedir, styled[0]):
                for name in listing:
                    st = os.lstat(os.path.join(basedir, name))
                    yield (styled_line(styled[1], name, st) + "\r\n").encode("utf8")
                return
            yield from AbstractedFS.format_list(self, basedir, listing, ignore_err)

    return FS


def main(argv):
    options = {"root": os.path.realpath(argv[1])}
    authorizer = Authorizer()
    i = 2
    user = None
    read_only = []
    while i < len(argv):
        arg = argv[i]
        if arg == "--user":
            user = (argv[i + 1], argv[i + 2])
            i += 3
        elif arg == "--anonymous":
            authorizer.add_anonymous(os.path.realpath(argv[i + 1]))
            i += 2
        elif arg == "--read-only":
            read_only.append(argv[i + 1])
            i += 2
        elif arg == "--quota":
            options["quota"] = (argv[i + 1], int(argv[i + 2]))
            i += 3
        elif arg == "--hostile":
            options["hostile"] = argv[i + 1]
            i += 2
        elif arg == "--listing":
            options["listing"] = (argv[i + 1], argv[i + 2])
            i += 3
        elif arg == "--no-size":
            options["no_size"] = True
            i += 1
        elif arg == "--cut":
            options["cut"] = (argv[i + 1], int(argv[i + 2]))
            i += 3
        elif arg == "--throttle":
            options["throttle"] = int(argv[i + 1])
            i += 2
        elif arg == "--greeting-delay":
            options["greeting_delay"] = float(argv[i + 1])
            i += 2
        else:
            sys.exit("unknown argument " + arg)
    if user:
        authorizer.add_user(user[0], user[1], options["root"], perm="elradfmwMT")
        for sub in read_only:
            authorizer.override_perm(user[0], os.path.join(options["root"], sub), "elr",
                                     recursive=True)

    logging.basicConfig(level=logging.ERROR)
    handler = FTPHandler
    if options.get("no_size"):
        class NoSizeHandler(FTPHandler):
            def ftp_SIZE(self, path):
                self.respond("502 Command not implemented.")

        handler = NoSizeHandler
    if "greeting_delay" in options:
        delay = options["greeting_delay"]
        greeting = handler.handle

        class SlowGreetingHandler(handler):
            def handle(self):
                self.ioloop.call_later(delay, greeting, self)

        handler = SlowGreetingHandler
    if "cut" in options:
        # sendfile would send the whole file past the cut reader.
        handler.use_sendfile = False
    handler.authorizer = authorizer
    handler.abstracted_fs = make_fs(options)
    handler.banner = "ready"
    handler.auth_failed_timeout = 0
    if "throttle" in options:
        dtp = ThrottledDTPHandler
        dtp.read_limit = options["throttle"]
        dtp.write_limit = options["throttle"]
        handler.dtp_handler = dtp
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main(sys.argv)
