"""A handler for aiosmtpd that stores every message it receives in a folder.

Run as:  /usr/bin/python3 -m aiosmtpd -n -l 127.0.0.1:PORT -c smtp_sink.Sink FOLDER
(with this file's folder on PYTHONPATH). Message n is kept as n.eml (the bytes as received) and
n.json: the envelope, the headers decoded by Python's email package, and one entry per MIME leaf
part (text decoded to a string; other parts saved as n-k.bin with their decoded file name).
The .json file is renamed into place last, so its presence means the message is complete.
"""
import email
import email.policy
import json
import os


class Sink:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    @classmethod
    def from_cli(cls, parser, *args):
        if len(args) != 1:
            parser.error("smtp_sink.Sink takes the folder to store the messages in")
        return cls(args[0])

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        n = self.count
        raw = envelope.original_content or envelope.content
        base = os.path.join(self.folder, str(n))
        with open(base + ".eml", "wb") as f:
            f.write(raw)
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        info = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": list(envelope.rcpt_tos),
            "headers": {k: str(v) for k, v in msg.items()},
            "parts": [],
        }
        for k, part in enumerate(msg.walk()):
            if part.is_multipart():
                continue
            entry = {
                "content_type": part.get_content_type(),
                "charset": part.get_content_charset() or "",
                "cte": str(part.get("Content-Transfer-Encoding", "")),
                "filename": part.get_filename() or "",
            }
            if part.get_content_maintype() == "text" and not entry["filename"]:
                entry["text"] = part.get_content()
            else:
                path = "%s-%d.bin" % (base, k)
                with open(path, "wb") as f:
                    f.write(part.get_payload(decode=True))
                entry["file"] = path
            info["parts"].append(entry)
        with open(base + ".json.part", "w", encoding="utf-8") as f:
            json.dump(info, f, ensure_ascii=False)
        os.rename(base + ".json.part", base + ".json")
        return "250 Message accepted for delivery"
