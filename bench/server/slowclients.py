#!/usr/bin/env python3
"""Figures (not a test) of qelmserve against clients that hold on to it, on
loopback, bounded in clients and time:

- slow headers: 1,100 connections from as many 127.0.x.y addresses, each
  sending part of a request header and then one byte every 5 s; the
  connections the server still holds, and whether a new client is answered,
  3 s and 15 s after they came;
- slow readers: 100 connections asking for one large search page (5 MB on the
  sample made a hundred times larger) and never reading it; the server's
  resident memory before, while they wait, and after they leave, twice.

Usage: bench/server/slowclients.py QELMSERVE CD_DIR [QELMSERVE ...]
CD_DIR: a CD folder of `qelmcat sample DIR --scale 100` (with an index.html).
Each program given is measured in turn (e.g. an older build beside the new one).
"""
import os
import re
import select
import socket
import subprocess
import sys
import time

SEARCH = "/tm.html?busca_codigo=&busca_desc=x&selecao=preco&Submit=buscar"


def start(program, cd, *args):
    server = subprocess.Popen([program, "--listen", "127.0.0.1:0", *args, cd], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
    line = server.stdout.readline()
    port = int(re.search(r":(\d+)/$", line.strip()).group(1))
    return server, port


def stop(server):
    server.terminate()
    try:
        server.wait(30)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def closed_by_server(sock):
    try:
        return sock.recv(1, socket.MSG_PEEK | socket.MSG_DONTWAIT) == b""
    except BlockingIOError:
        return False
    except OSError:
        return True


def new_client_answered(port, timeout=3.0):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=timeout) as sock:
            sock.sendall(b"GET /index.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
            return sock.recv(12).startswith(b"HTTP/1.1 200")
    except OSError:
        return False


def slow_headers(program, cd, count=1100):
    server, port = start(program, cd, "--per-ip", "8")
    clients = []
    for i in range(count):
        sock = socket.socket()
        sock.bind((f"127.0.{1 + i // 250}.{1 + i % 250}", 0))
        sock.setblocking(False)
        try:
            sock.connect(("127.0.0.1", port))
        except BlockingIOError:
            pass
        clients.append(sock)
    time.sleep(0.5)
    for sock in clients:
        try:
            sock.send(b"GET /index.html HTTP/1.1\r\nHo")
        except OSError:
            pass
    began = time.monotonic()
    report = []
    for at in (3, 15):
        while time.monotonic() - began < at:
            time.sleep(min(5.0, at - (time.monotonic() - began)))
            for sock in clients:
                try:
                    sock.send(b"s")
                except OSError:
                    pass
        held = sum(0 if closed_by_server(sock) else 1 for sock in clients)
        report.append(f"{at:>2} s: {held:>4} held, new client answered: {new_client_answered(port)}")
    for sock in clients:
        sock.close()
    stop(server)
    return report


def slow_readers(program, cd, count=100, rounds=2):
    server, port = start(program, cd, "--threads", "4", "--per-ip", str(count + 8))
    time.sleep(1)
    report = [f"start: {rss_mb(server.pid):7.0f} MB"]
    for round_ in range(rounds):
        clients = []
        for _ in range(count):
            sock = socket.socket()
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            sock.connect(("127.0.0.1", port))
            sock.sendall(f"GET {SEARCH} HTTP/1.1\r\nHost: x\r\n\r\n".encode())
            clients.append(sock)
        # Until every client has the start of its answer (each page is made by then), at most 180 s.
        waiting, deadline, peak = set(clients), time.monotonic() + 180, 0.0
        while waiting and time.monotonic() < deadline:
            ready, _, _ = select.select(list(waiting), [], [], 1.0)
            waiting -= set(ready)
            peak = max(peak, rss_mb(server.pid))
        time.sleep(2)
        peak = max(peak, rss_mb(server.pid))
        for sock in clients:
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\1\0\0\0\0\0\0\0")
            sock.close()
        time.sleep(4)
        report.append(f"round {round_ + 1}: {count - len(waiting)} answered, while waiting {peak:7.0f} MB, "
                      f"after they left {rss_mb(server.pid):7.0f} MB")
    stop(server)
    return report


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    cd, programs = sys.argv[2], [sys.argv[1], *sys.argv[3:]]
    for program in programs:
        print(f"== {program}")
        print("slow headers (1,100 addresses):")
        for line in slow_headers(program, cd):
            print("  " + line)
        print("slow readers (100 connections, 5 MB page each, never read):")
        for line in slow_readers(program, cd):
            print("  " + line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
