#!/usr/bin/env python3
"""Writes the seed scripts of fuzz_session into fuzz/corpus/session/, one file per case from
the real line: replies in pieces of 8, 13, 14 and 64 bytes after each write command, a reply
trickling in slower than the line, an echoing adapter, the adapter pulled in the middle of a
command and put back under its message box, a refused write, slow instruments. The byte layout is the one
session_script.h describes; run this again after changing either."""

import math
import pathlib

SPEEDS = {"none": 0, "9600": 1, "19200": 2, "115200": 3, "1200": 4}
ECHO = {"auto": 0, "on": 1, "off": 2}
# Picks of the field texts (field_texts.cpp).
TEXT = {"255": 0, "1": 1, "0": 2, "1000": 3, "3": 4, "": 5, "abc": 6, "300": 21, "250": 24,
        "10": 25, "100": 26, "20": 27, "5000": 34, "40": 35}
BUTTON = {"Begain": 0, "Close/OP": 1, "Reset": 2, "CLEAR": 3, "RESET": 4, "settings SAVE": 5,
          "gather": 6, "correction SAVE": 7, "SAVE_ALL": 8, "range box": 9}
PORT = {"pull": 0, "back": 1, "fail": 2, "fail an output": 3, "refuse open": 4,
        "refuse opens": 5}
CHARACTER_MS = 10 / 9.6


def turnaround_code(ms):
    """The header's turnaround: 0..99 ms as is, then 100 to 487 ms in 2.5 ms steps."""
    return ms if ms < 100 else 100 + math.ceil((ms - 100) * 2 / 5)


class Script:
    def __init__(self, speed="9600", echo="off", delay="300", address="255", turnaround=0):
        self.bytes = bytearray([SPEEDS[speed], ECHO[echo], TEXT[delay], TEXT[address],
                                turnaround_code(turnaround)])

    def wait(self, ms):
        """Waits in steps the script can say: 0..99 ms, tens of ms to 990, hundreds to 5.5 s."""
        while ms > 0:
            if ms < 100:
                code, step = ms, ms
            elif ms < 1000:
                code, step = 100 + ms // 10, ms // 10 * 10
            else:
                step = min(ms, 5500) // 100 * 100
                code = 200 + step // 100
            self.bytes += bytes([0, code])
            ms -= step
        return self

    def answer(self, kind=0, reply=0, pieces=0, gap=None, extra=0, corrupt=False,
               truncate=False, doubled=False, echo=False):
        if gap is None:
            gap = math.ceil(pieces * CHARACTER_MS) if pieces else 0
        shape = kind | reply << 2 | corrupt << 4 | truncate << 5 | doubled << 6 | echo << 7
        gap_code = gap if gap <= 16 else 128 + gap
        self.bytes += bytes([1, shape, pieces, gap_code, extra])
        return self

    def noise(self, data):
        self.bytes += bytes([2, len(data) - 1]) + bytes(data)
        return self

    def click(self, button, *picks):
        self.bytes += bytes([3, BUTTON[button]]) + bytes(TEXT[p] if isinstance(p, str) else p
                                                        for p in picks)
        return self

    def edit(self, field, text):
        self.bytes += bytes([4, TEXT[text] << 1 | (field == "Delay")])
        return self

    def port(self, change, ok_outputs=0):
        self.bytes += bytes([5, PORT[change] | ok_outputs << 3])
        return self

    def box_up(self, events):
        self.bytes += bytes([6, events - 1])
        return self


def polled(script, cycles, pieces, delay_ms):
    """Each tick's poll answered in pieces of `pieces` bytes, 10 ms after it went out."""
    for _ in range(cycles):
        script.wait(10).answer(pieces=pieces).wait(delay_ms - 10 - 115)
    return script


def seeds():
    out = {}
    commands = {"CLEAR": (), "RESET": (), "settings SAVE": ("1000", "0", "3", "1"),
                "correction SAVE": ("1", "3", "10", "20", "40", "100"), "SAVE_ALL": ()}
    for size in (8, 13, 14, 64):
        for name, picks in commands.items():
            s = Script()
            s.click("Begain").wait(10).answer(pieces=size).wait(990)
            polled(s, 2, size, 300)
            s.click(name, *picks)
            for _ in range(len(picks) + 1):
                s.wait(20).answer(pieces=size).wait(40)
            polled(s, 4, size, 300)
            out[f"pieces-{size}-after-{name.replace(' ', '-').replace('/', '')}"] = s
        s = Script()
        s.click("Begain").click("range box", 1).wait(1000)
        s.click("gather").wait(20).answer(pieces=size).wait(300)
        polled(s, 3, size, 300)
        out[f"pieces-{size}-after-gather"] = s
    # A reply trickling in a byte every 2 ms at Delay 100: every poll waits for it.
    s = Script(delay="100").click("Begain")
    for _ in range(6):
        s.wait(10).answer(pieces=1, gap=2).wait(100)
    out["trickle"] = s
    # An adapter that hears its own transmitter: every request comes back first.
    for mode in ("auto", "on"):
        s = Script(echo=mode).click("Begain").wait(10).answer(echo=True, pieces=14).wait(990)
        for _ in range(3):
            s.wait(10).answer(echo=True, pieces=14).wait(290)
        s.click("CLEAR").wait(20).answer(echo=True, pieces=8).wait(300)
        out[f"echo-{mode}"] = s
    # Pulled while a settings SAVE goes out, put back while its message is still up.
    s = Script().click("Begain").wait(10).answer(pieces=64).wait(990)
    s.click("settings SAVE", "1000", "0", "3", "1").wait(20).answer(pieces=8)
    s.box_up(3).port("pull").wait(500).port("back").wait(3000)
    out["loss-mid-command"] = s
    # The same, the port failing under the command's second write.
    s = Script().click("Begain").wait(1000).port("fail an output", 1)
    s.click("correction SAVE", "1", "3", "10", "20", "40", "100").wait(20).answer().wait(100)
    s.port("pull").wait(400).port("back").wait(2000)
    out["output-fails-mid-command"] = s
    # The instrument refuses a write with an exception; the command still ends with Store.
    s = Script().click("Begain").wait(10).answer().wait(990)
    s.click("settings SAVE", "1000", "0", "3", "250")
    for write in range(5):
        s.wait(20).answer(kind=1 if write == 3 else 0, extra=2).wait(40)
    out["refused-write"] = s
    # A Delay shorter than the line, and replies behind a write's answer.
    s = Script(delay="10").click("Begain")
    for _ in range(4):
        s.wait(10).answer(pieces=14).wait(5)
    s.click("SAVE_ALL").wait(20).answer(pieces=8)
    for _ in range(3):
        s.wait(10).answer(pieces=14).wait(5)
    out["delay-shorter-than-the-line"] = s
    # "Close/OP" in the middle of a command, and back.
    s = Script().click("Begain").wait(1000)
    s.click("settings SAVE", "1000", "0", "3", "1").wait(20).answer().click("Close/OP")
    s.click("Close/OP").wait(2000)
    out["close-during-command"] = s
    # Hostile Address texts: no number (refused), an explicit 0 (broadcast), out of range.
    s = Script(address="").click("Begain").wait(1000).click("CLEAR").edit("Address", "0")
    s.click("CLEAR").wait(20).answer().edit("Address", "abc").click("RESET").wait(1000)
    out["hostile-address"] = s
    # A box left up after a loss with the device gone and back; a failed reopen under it.
    s = Script().click("Begain").wait(1000).box_up(5).port("pull")
    s.wait(300).port("refuse open").port("back").wait(300).wait(2000)
    out["reopen-under-box"] = s
    # The device back with every open refused: the watch gives up and says so; "Begain"
    # tries again and fails, then the adapter goes and comes back with a node that opens.
    s = Script().click("Begain").wait(1000).port("pull").wait(300).port("refuse opens")
    s.port("back").wait(5500).click("Begain").wait(1000).port("pull").wait(300)
    s.port("back").wait(2000)
    out["reopen-refused-until-pulled"] = s
    # Slow instruments: each answer begins its turnaround after the request (the script's
    # answers wait for it), at a Delay shorter than the turnaround, with a command between
    # the polls and a reply of distinct registers; the quiet line's instrument as slow.
    for turnaround, delay in ((150, "100"), (300, "100"), (480, "250")):
        s = Script(delay=delay, turnaround=turnaround).click("Begain").answer(pieces=14)
        for _ in range(4):
            s.answer(pieces=14, reply=3).wait(10)
        s.click("CLEAR").answer(pieces=8).wait(10)
        for _ in range(3):
            s.answer(pieces=64, echo=False).wait(10)
        out[f"slow-instrument-{turnaround}"] = s
    # The same slow instrument behind an echoing adapter.
    s = Script(echo="on", delay="100", turnaround=300).click("Begain")
    for _ in range(4):
        s.answer(echo=True, pieces=14).wait(10)
    out["slow-instrument-echo-on"] = s
    # A port that fails in place (the device stays): the watch waits for it to go.
    s = Script().click("Begain").wait(10).answer(reply=3).wait(990).port("fail").wait(3000)
    out["failed-in-place"] = s
    # A reply in two halves with a gap an adapter's latency timer leaves, then a flood.
    s = Script().click("Begain").wait(10).answer(pieces=53, gap=16).wait(990)
    s.noise(range(48)).noise(range(48, 96)).wait(1000)
    out["gap-and-flood"] = s
    return out


def main():
    corpus = pathlib.Path(__file__).parent / "corpus" / "session"
    corpus.mkdir(parents=True, exist_ok=True)
    for old in corpus.iterdir():
        old.unlink()
    for name, script in seeds().items():
        (corpus / name).write_bytes(bytes(script.bytes))


if __name__ == "__main__":
    main()
