#!/usr/bin/python3
"""A bare client of the server's protocol, as a curious pupil would write one.

raw_client.py [--from ADDRESS] [--to ADDRESS] [--port N] STEP...

Each STEP is a command line such as "010 CONNECT 3 1 1 PC01", sent as one frame; its replies are printed, a list's
frames up to "+++" too. Some steps do more:
  @login PASSWORD COMMAND   names the member with COMMAND (010 or 080) and proves PASSWORD from the challenge
  @setpass PASSWORD         085 with the password in its stored form
  @post BOARD TITLE         posts a short note
  @put NAME                 puts a short note into the user's own folder
  @wait SECONDS             keeps the connection open
"""
import base64
import hashlib
import hmac
import socket
import struct
import sys
import time

LISTS = {"001", "003", "020", "040", "046", "200", "201", "203", "210", "800"}


def stored(password):
    """The password codec: two hexadecimal digits of the byte sum, the text, zero bytes to whole groups of three."""
    text = password.encode("cp932")
    prefixed = b"%02X" % (sum(text) & 255) + text
    prefixed += b"\0" * ((len(text) // 3 + 2) * 3 - len(prefixed))
    return base64.b64encode(prefixed)


class Connection:
    def __init__(self, source, target, port):
        self.socket = socket.create_connection((target, port), timeout=10, source_address=(source, 0))

    def send(self, payload):
        self.socket.sendall(struct.pack(">H", len(payload)) + payload)

    def receive(self):
        def exactly(count):
            data = b""
            while len(data) < count:
                part = self.socket.recv(count - len(data))
                if not part:
                    return None
                data += part
            return data

        head = exactly(2)
        return None if head is None else exactly(struct.unpack(">H", head)[0] & 0x3FFF)

    def show(self):
        frame = self.receive()
        print("  <", "(closed)" if frame is None else frame.decode("cp932", "replace").rstrip("\r\n"))
        return frame

    def reply(self):
        """The reply after any notices."""
        frame = self.show()
        while frame is not None and frame.startswith(b"040"):
            frame = self.show()
        return frame

    def rest_of_list(self):
        frame = b""
        while frame is not None and not frame.startswith(b"+++"):
            frame = self.show()

    def settle(self):
        self.send(b"003 VERSION\r\n")
        frame = self.receive()
        while frame is not None and not frame.startswith(b"+++"):
            frame = self.receive()

    def command(self, line):
        print(">", line)
        self.send((line + "\r\n").encode("cp932"))
        return self.reply()


def main():
    args = sys.argv[1:]
    options = {"--from": "127.0.0.1", "--to": "127.0.0.1", "--port": "12345"}
    while args and args[0] in options:
        options[args[0]], args = args[1], args[2:]
    server = Connection(options["--from"], options["--to"], int(options["--port"]))
    for step in args:
        word, _, rest = step.partition(" ")
        if word == "@wait":
            time.sleep(float(rest))
        elif word == "@login":
            password, _, line = rest.partition(" ")
            frame = server.command(line)
            if frame is not None and b"PASSWORD_PLEASE" in frame:
                proof = hmac.new(stored(password), frame.split()[-1], hashlib.sha256).hexdigest()
                server.command("013 PROOF " + proof)
        elif word == "@setpass":
            server.command("085 SETPASS " + stored(rest).decode())
        elif word == "@post":
            board, _, title = rest.partition(" ")
            if server.command("220 BBS-SEND " + board) is not None:
                encoded = title.encode("cp932")
                server.send(b"HEADTITL%03d" % len(encoded) + encoded + b"++++\0")
                server.send("投稿の本文".encode("cp932"))
                server.send(b"+++")
                server.settle()
        elif word == "@put":
            if server.command("820 PUT " + rest) is not None:
                server.send("ノートの中身".encode("cp932"))
                server.send(b"+++")
                server.settle()
        else:
            frame = server.command(step)
            if frame is None:
                break
            if frame.startswith(b"030") and word in LISTS:
                server.rest_of_list()


main()
