#!/usr/bin/python3
"""A real FTP server (Debian's python3-pyftpdlib) for the brewery's end-to-end scripts.

Usage: real_ftp_server.py ROOT USER PASSWORD PORTFILE SECONDS
Serves ROOT on 127.0.0.1 (a free port, written to PORTFILE once listening) for one user with
every right, passive mode, for at most SECONDS.
"""
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password, portfile, seconds = sys.argv[1:6]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm='elradfmwMT')
handler = FTPHandler
handler.authorizer = authorizer
handler.passive_ports = None
server = FTPServer(('127.0.0.1', 0), handler)
with open(portfile + '.tmp', 'w') as f:
    f.write(str(server.socket.getsockname()[1]))
os.rename(portfile + '.tmp', portfile)
threading.Timer(float(seconds), server.close_all).start()
server.serve_forever()
