#!/usr/bin/env python3
"""A small FTP server for the tests of the brewery exchange's transfer program.

Usage: ftp_server.py ROOT USER PASSWORD PORTFILE [SECONDS]
Serves the folder ROOT on 127.0.0.1 (a free port, written to PORTFILE once listening), passive
mode only, one user. It knows the commands libcurl sends for a download, an upload, a listing
of names and a deletion; every command it received goes to ROOT/../ftp_commands.log (the
password replaced by "***"). It ends when its parent closes its standard input, or, given
SECONDS, after that many seconds.

The file ROOT/../ftp_mode, read at each command, may make the server misbehave as a damaged
link or server does, one "word [number]" a line:
  size_plus N      SIZE announces N bytes more (N < 0: fewer) than the file holds
  no_size          SIZE is not known to the server: it announces no size
  retr_stall N     a download sends N bytes and then nothing, the link left open
  retr_slow N      a download sends one chunk of 4096 bytes every N milliseconds
  stor_break N     an upload's data link is closed after N bytes received ("426")
  stor_late N      an upload's final reply ("226") comes N milliseconds after its last byte
  silent           no answer to any command after the login
"""
import time
import os
import socket
import sys
import threading

root, user, password, portfile = sys.argv[1:5]
log_path = os.path.join(os.path.dirname(os.path.abspath(root)), 'ftp_commands.log')
log_lock = threading.Lock()


def log(line):
    with log_lock, open(log_path, 'a') as f:
        f.write(line + '\n')


def mode():
    try:
        with open(os.path.join(os.path.dirname(os.path.abspath(root)), 'ftp_mode')) as f:
            words = [l.split() for l in f if l.strip()]
    except OSError:
        return {}
    return {w[0]: int(w[1]) if len(w) > 1 else 0 for w in words}


def inside(cwd, name):
    path = os.path.normpath(os.path.join(root, cwd.lstrip('/'), name))
    return path if path.startswith(os.path.abspath(root)) else None


def serve_client(conn):
    f = conn.makefile('rb')
    send = lambda s: conn.sendall((s + '\r\n').encode())
    send('220 test server')
    cwd, authed, pasv, renaming = '/', False, None, None
    for raw in f:
        line = raw.decode('latin-1').rstrip('\r\n')
        cmd, _, arg = line.partition(' ')
        cmd = cmd.upper()
        log('PASS ***' if cmd == 'PASS' else line)
        m = mode()
        if authed and 'silent' in m:
            time.sleep(3600)
        if cmd == 'USER':
            send('331 password please')
        elif cmd == 'PASS':
            authed = arg == password
            send('230 logged in' if authed else '530 login incorrect')
        elif not authed:
            send('530 not logged in')
        elif cmd in ('PWD', 'XPWD'):
            send('257 "%s"' % cwd)
        elif cmd == 'CWD':
            p = inside(cwd, arg)
            if p and os.path.isdir(p):
                cwd = '/' + os.path.relpath(p, root).replace(os.sep, '/').lstrip('.')
                send('250 ok')
            else:
                send('550 no such folder')
        elif cmd == 'TYPE':
            send('200 type set')
        elif cmd in ('EPSV', 'PASV'):
            pasv = socket.socket()
            pasv.bind(('127.0.0.1', 0))
            pasv.listen(1)
            port = pasv.getsockname()[1]
            if cmd == 'EPSV':
                send('229 Entering Extended Passive Mode (|||%d|)' % port)
            else:
                send('227 Entering Passive Mode (127,0,0,1,%d,%d)' % (port // 256, port % 256))
        elif cmd == 'SIZE':
            p = inside(cwd, arg)
            if 'no_size' in m:
                send('502 not implemented')
                continue
            send('213 %d' % (os.path.getsize(p) + m.get('size_plus', 0))
                 if p and os.path.isfile(p) else '550 no file')
        elif cmd in ('RETR', 'STOR', 'NLST', 'LIST'):
            p = inside(cwd, arg if cmd in ('RETR', 'STOR') else '')
            if cmd == 'RETR' and not (p and os.path.isfile(p)):
                send('550 no file')
                continue
            if pasv is None:
                send('425 use PASV first')
                continue
            send('150 opening data connection')
            data, _ = pasv.accept()
            if cmd == 'RETR':
                with open(p, 'rb') as src:
                    body = src.read()
                if 'retr_stall' in m:
                    data.sendall(body[:m['retr_stall']])
                    time.sleep(3600)
                elif 'retr_slow' in m:
                    for at in range(0, len(body), 4096):
                        data.sendall(body[at:at + 4096])
                        time.sleep(m['retr_slow'] / 1000.0)
                else:
                    data.sendall(body)
            elif cmd == 'STOR':
                chunks, got, broken = [], 0, False
                while True:
                    b = data.recv(65536)
                    if not b:
                        break
                    chunks.append(b)
                    got += len(b)
                    if 'stor_break' in m and got >= m['stor_break']:
                        broken = True
                        break
                with open(p, 'wb') as dst:
                    dst.write(b''.join(chunks)[:m['stor_break']] if broken else b''.join(chunks))
                if broken:
                    data.close()
                    pasv.close()
                    pasv = None
                    send('426 connection closed; transfer aborted')
                    continue
                if 'stor_late' in m:
                    time.sleep(m['stor_late'] / 1000.0)
            else:
                names = sorted(os.listdir(p))
                data.sendall(''.join(n + '\r\n' for n in names).encode())
            data.close()
            pasv.close()
            pasv = None
            send('226 done')
        elif cmd == 'DELE':
            p = inside(cwd, arg)
            if p and os.path.isfile(p):
                os.remove(p)
                send('250 deleted')
            else:
                send('550 no file')
        elif cmd == 'RNFR':
            renaming = inside(cwd, arg)
            if renaming and os.path.isfile(renaming):
                send('350 ready for RNTO')
            else:
                renaming = None
                send('550 no file')
        elif cmd == 'RNTO':
            p = inside(cwd, arg)
            if renaming and p:
                os.replace(renaming, p)
                send('250 renamed')
            else:
                send('503 bad sequence')
            renaming = None
        elif cmd == 'QUIT':
            send('221 bye')
            break
        else:
            send('502 not implemented')
    conn.close()


server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(('127.0.0.1', 0))
server.listen(8)
with open(portfile + '.tmp', 'w') as f:
    f.write(str(server.getsockname()[1]))
os.rename(portfile + '.tmp', portfile)


def accept_loop():
    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve_client, args=(conn,), daemon=True).start()


threading.Thread(target=accept_loop, daemon=True).start()
if len(sys.argv) > 5:
    threading.Event().wait(float(sys.argv[5]))
else:
    sys.stdin.read()
