"""A real https server on 127.0.0.1 for the version-check tests, built on Python's ssl module.

usage: https_server.py PORT CERTIFICATE KEY document FILE | redirect LOCATION
Every GET is answered with FILE (status 200) or with a redirect to LOCATION.
"""
import http.server
import ssl
import sys

port, certificate, key, mode, argument = sys.argv[1:6]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if mode == "redirect":
            self.send_response(302)
            self.send_header("Location", argument)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        with open(argument, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/xml")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", int(port)), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(certificate, key)
# A client that rejects the certificate ends the handshake inside accept(); the server's
# OSError handling drops that connection and serves the next.
server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
