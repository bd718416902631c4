#!/usr/bin/env python3
# Writes the table of the debugger challenge's answers in
# DebuggerSessionTest.cpp: HMAC-SHA256 from Python's own hmac module,
# keyed with the stored hash text over the nonce text, as lower-case hex.
import hashlib
import hmac

CASES = [
    ("$1$salty$hashhash", "00112233445566778899aabbccddeeff"),
    ("", "x"),
    ("plain-hash-without-salt", "0123456789abcdef0123456789abcdef"),
]

for key, message in CASES:
    digest = hmac.new(key.encode(), message.encode(), hashlib.sha256).hexdigest()
    print('{"%s", "%s", "%s"},' % (key, message, digest))
