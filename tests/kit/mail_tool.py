"""The other end of the gateway's tests, written with nothing but Python's mail libraries."""
import email.policy
import itertools
import os
import pathlib
import poplib
import sys
import time
from email.message import EmailMessage


def smtp(port, folder, account, certificate="", key="", implicit_address=""):
    """Keeps each mail as a numbered file. Refuses "nobody@..." for good and "busy@..." for now, and answers DATA for
    "spam@..." with 554 and for "full@..." with 451, and the text of a mail to "huge@..." with 552, to "later@..." with
    451 and to "virus@..." with 554. After a mail to
    "slow...@..." it takes a while to answer QUIT, and after one to "mute...@..." it never does. With a certificate it
    offers STARTTLS, and takes AUTH and mail only after it; with an address it also speaks TLS from the first byte on
    port 465 there."""
    import asyncio
    import ssl
    from aiosmtpd.smtp import SMTP, AuthResult

    numbers = itertools.count(1)

    class Handler:
        async def handle_RCPT(self, server, session, envelope, address, options):
            refusal = {"nobody": "550 No such user", "busy": "451 Try later"}.get(address.split("@")[0])
            if not refusal:
                envelope.rcpt_tos.append(address)
            return refusal or "250 OK"

        async def handle_DATA(self, server, session, envelope):
            session.is_slow_to_quit = any(address.startswith("slow") for address in envelope.rcpt_tos)
            session.is_mute = any(address.startswith("mute") for address in envelope.rcpt_tos)
            after_text = {"huge": "552 Message size exceeds fixed maximum message size",
                          "later": "451 4.3.0 Please try again later", "virus": "554 5.7.1 Message content rejected"}
            if refusal := after_text.get(envelope.rcpt_tos[0].split("@")[0] if envelope.rcpt_tos else ""):
                return refusal
            partial = pathlib.Path(folder, "partial")
            partial.write_bytes(envelope.content)
            partial.rename(partial.with_name(f"{next(numbers):04}.eml"))
            return "250 OK"

    def authenticate(server, session, envelope, mechanism, login):
        return AuthResult(success=b":".join(login).decode() == account, handled=False)

    class Server(SMTP):
        async def smtp_DATA(self, arg):
            recipients = self.envelope.rcpt_tos if self.envelope else []
            refusal = {"spam": "554 Transaction failed", "full": "451 Mailbox full"}.get(
                recipients[0].split("@")[0] if recipients else "")
            if refusal:
                self._set_rset_state()
                await self.push(refusal)
            else:
                await super().smtp_DATA(arg)

        async def smtp_QUIT(self, arg):
            if getattr(self.session, "is_slow_to_quit", False):
                await asyncio.sleep(0.1)
            if getattr(self.session, "is_mute", False):
                await asyncio.sleep(3600)
            await super().smtp_QUIT(arg)

    tls = None
    if certificate:
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(certificate, key)

    def connection(starts_tls=True):
        secure = {"tls_context": tls, "require_starttls": True, "auth_require_tls": True} if tls and starts_tls else {}
        return Server(Handler(), hostname="provider.example", authenticator=authenticate, auth_required=bool(account),
                      **({"auth_require_tls": False} | secure))

    async def serve():
        loop = asyncio.get_running_loop()
        servers = [await loop.create_server(connection, "127.0.0.1", int(port))]
        if implicit_address:
            servers.append(await loop.create_server(lambda: connection(False), implicit_address, 465, ssl=tls))
        await asyncio.gather(*(server.serve_forever() for server in servers))

    asyncio.run(serve())


def pop3(port, folder, ids):
    """Serves the mail files of a folder, oldest name first, to any login. Its unique ids are those a careless server
    gives: "number" numbers them as the messages, so a new mail gets the id of one deleted before, "same" gives
    every mail one id, and "fresh" new ids at every connection. "kept" refuses DELE; "none" has no UIDL. Modes join
    with "+", as "number+kept". Deletes at QUIT, as POP3 does."""
    import socketserver

    modes = set(ids.split("+"))
    connections = itertools.count(1)

    class Session(socketserver.StreamRequestHandler):
        def answer(self, *lines):
            self.wfile.write("".join(line + "\r\n" for line in lines).encode())

        def handle(self):
            files = sorted(pathlib.Path(folder).glob("*.eml"))
            mails = [file.read_bytes() for file in files]
            deleted = set()
            connection = next(connections)
            self.answer("+OK ready")
            for request in self.rfile:
                words = request.decode().split()
                command = words[0].upper() if words else ""
                number = int(words[1]) if len(words) > 1 and words[1].isdigit() else 0
                if command in ("USER", "PASS", "NOOP", "RSET"):
                    deleted = set() if command == "RSET" else deleted
                    self.answer("+OK")
                elif command == "STAT":
                    self.answer(f"+OK {len(mails)} {sum(map(len, mails))}")
                elif command == "LIST":
                    self.answer("+OK", *(f"{n} {len(mail)}" for n, mail in enumerate(mails, 1)), ".")
                elif command == "UIDL" and "none" not in modes:
                    uid = ((lambda n: "same") if "same" in modes else
                           (lambda n: f"{connection}-{n}") if "fresh" in modes else str)
                    self.answer("+OK", *(f"{n} {uid(n)}" for n in range(1, len(mails) + 1)), ".")
                elif command in ("RETR", "TOP") and 0 < number <= len(mails):
                    mail = mails[number - 1]
                    text = mail.split(b"\r\n\r\n")[0] + b"\r\n\r\n" if command == "TOP" else mail
                    stuffed = b"".join(b"." + line if line.startswith(b".") else line
                                       for line in text.splitlines(keepends=True))
                    self.wfile.write(b"+OK\r\n" + stuffed + b".\r\n")
                elif command == "DELE" and 0 < number <= len(mails) and "kept" not in modes:
                    deleted.add(number)
                    self.answer("+OK")
                elif command == "QUIT":
                    for n in deleted:
                        files[n - 1].unlink()
                    self.answer("+OK bye")
                    return
                else:
                    self.answer("-ERR")

    socketserver.TCPServer.allow_reuse_address = True
    with socketserver.TCPServer(("127.0.0.1", int(port)), Session) as server:
        server.serve_forever()


def silent_pop3(port, certificate, key, forged=""):
    """Offers STLS and goes on in TLS, then hears what it is told and answers nothing, as a server that hangs. A
    forged line comes in the clear right after the answer to STLS, as from someone on the way."""
    import socket
    import ssl

    tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    tls.load_cert_chain(certificate, key)
    with socket.create_server(("127.0.0.1", int(port))) as server:
        while True:
            connection, _ = server.accept()
            # A client that is gone, such as the test's look whether the server listens yet, ends only its own turn.
            try:
                connection.sendall(b"+OK ready\r\n")
                # Unbuffered, so that nothing of the handshake is read as a line.
                for request in iter(lambda: connection.recv(100), b""):
                    if request.upper().startswith(b"CAPA"):
                        connection.sendall(b"+OK\r\nSTLS\r\n.\r\n")
                    elif request.upper().startswith(b"STLS"):
                        connection.sendall(b"+OK\r\n" + (forged.encode() + b"\r\n" if forged else b""))
                        secure = tls.wrap_socket(connection, server_side=True)
                        while secure.recv(1000):
                            pass
                        break
            except OSError:
                pass
            connection.close()


def describe(file):
    """Prints a mail as its reader would see it, and every defect that the parser found."""
    mail = email.message_from_bytes(pathlib.Path(file).read_bytes(), policy=email.policy.default)
    for name in ("From", "To", "Subject"):
        print(f"{name}: {mail[name]}")
    for part in mail.walk():
        for defect in itertools.chain(part.defects, *(value.defects for value in part.values())):
            print(f"DEFECT {defect!r}")
        if part.get_filename():
            print(f"File: {part.get_filename()} {len(part.get_payload(decode=True))}")
        elif part.get_content_maintype() == "text":
            print(part.get_content().replace("\r\n", "\n"))
    print(f"Recipients: {len(mail['To'].addresses) if mail['To'] else 0}")


def compose(charset, to, subject, text, picture):
    """Prints a mail with a text, its HTML twin and a picture, nested as mail programs do. The charset "smtputf8"
    writes the header text, the file name and the text as raw UTF-8, as current mail programs do (RFC 6532)."""
    raw = charset == "smtputf8"
    mail = EmailMessage(policy=email.policy.SMTPUTF8 if raw else email.policy.SMTP)
    mail["From"] = "鈴木 一郎 <suzuki@example.org>"
    mail["To"] = to
    mail["Subject"] = subject
    charset = "utf-8" if raw else charset
    mail.set_content(text, charset=charset, cte="8bit" if raw else "base64" if charset == "utf-8" else "7bit")
    mail.add_alternative("<p>HTML</p>", subtype="html")
    mail.add_attachment(pathlib.Path(picture).read_bytes(), "image", "png", filename="遠足の写真.v2.png")
    sys.stdout.buffer.write(mail.as_bytes())


def fetch(port, user, password, folder):
    """Moves the mailbox into synced files, and prints the milliseconds that took."""
    start = time.perf_counter()
    box = poplib.POP3("127.0.0.1", int(port))
    box.user(user)
    box.pass_(password)
    for number in range(1, box.stat()[0] + 1):
        with open(pathlib.Path(folder, f"{number}.eml"), "wb") as file:
            file.write(b"\r\n".join(box.retr(number)[1]))
            file.flush()
            os.fsync(file.fileno())
        box.dele(number)
    box.quit()
    print((time.perf_counter() - start) * 1000)


sys.stdout.reconfigure(encoding="utf-8")
{command.__name__: command for command in (smtp, pop3, silent_pop3, describe, compose, fetch)}[sys.argv[1]](*sys.argv[2:])
