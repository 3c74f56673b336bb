#!/usr/bin/env python3
"""A static web server on loopback for the update tests, with faults on demand.

servidor.py PASTA [--falha MODO] [--registro ARQUIVO] [--tls CERTIFICADO CHAVE]

Serves PASTA's files (GET, with byte ranges) and prints "servidor: http://127.0.0.1:PORTA/"
once listening (https:// with --tls). Each request is appended to the log as "caminho range bytes". MODO applies to
the files under objetos/:
  nenhuma               serve them as they are
  parar                 send half of each file, then nothing more (a stalled server)
  fechar                send half of each file, then close the connection
  ignorar-range         answer a range request with the whole file (200)
  redirecionar-fora     redirect to the same path on another host name (localhost)
  redirecionar-aqui     redirect to the same path under /r/ on this host
  sem-fim               answer with bytes without end and no length
"""

import argparse
import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import unquote


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("pasta")
    parser.add_argument("--falha", default="nenhuma")
    parser.add_argument("--registro")
    parser.add_argument("--tls", nargs=2)
    options = parser.parse_args()
    root = os.path.realpath(options.pasta)
    log_lock = threading.Lock()

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def record(self, path, sent):
            if options.registro:
                with log_lock, open(options.registro, "a") as log:
                    log.write(f"{path} {self.headers.get('Range', '-')} {sent}\n")

        def do_GET(self):
            path = unquote(self.path.split("?")[0])
            if path.startswith("/r/"):
                path = path[2:]
            elif path.startswith("/objetos/") and options.falha.startswith("redirecionar"):
                port = self.server.server_address[1]
                host = "localhost" if options.falha == "redirecionar-fora" else "127.0.0.1"
                self.send_response(302)
                self.send_header("Location", f"http://{host}:{port}/r{path}")
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            file = os.path.realpath(os.path.join(root, path.lstrip("/")))
            if not file.startswith(root + os.sep) or not os.path.isfile(file):
                self.send_error(404)
                self.record(path, 0)
                return
            with open(file, "rb") as f:
                data = f.read()
            faulty = path.startswith("/objetos/")
            if faulty and options.falha == "sem-fim":
                self.send_response(200)
                self.send_header("Connection", "close")
                self.end_headers()
                sent = 0
                try:
                    while sent < 1 << 30:
                        self.wfile.write(b"x" * 65536)
                        sent += 65536
                except OSError:
                    pass
                self.record(path, sent)
                return
            start = 0
            ranged = self.headers.get("Range")
            if ranged and ranged.startswith("bytes=") and not (faulty and options.falha == "ignorar-range"):
                first, _, last = ranged[6:].partition("-")
                start = int(first)
                end = int(last) + 1 if last else len(data)
                self.send_response(206)
                self.send_header("Content-Range", f"bytes {start}-{end - 1}/{len(data)}")
                body = data[start:end]
            else:
                self.send_response(200)
                body = data
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if faulty and options.falha in ("parar", "fechar"):
                half = body[: max(1, len(body) // 2)]
                self.wfile.write(half)
                self.wfile.flush()
                self.record(path, len(half))
                if options.falha == "parar":
                    time.sleep(3600)
                self.close_connection = True
                return
            self.wfile.write(body)
            self.record(path, len(body))

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    scheme = "http"
    if options.tls:
        import ssl

        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(options.tls[0], options.tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
        scheme = "https"
    print(f"servidor: {scheme}://127.0.0.1:{server.server_address[1]}/", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
