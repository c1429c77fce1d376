#!/usr/bin/env python3
"""The argument list and the standard error stream of a desktop program under Wine.

Usage: prozess_test.py WINE-RUN PREFIX PROGRAM.exe
"""
import os
import subprocess
import sys
import tempfile
import time
import unittest


class Prozess(unittest.TestCase):
    wine_run = prefix = program = None

    def run_program(self, arguments, stderr):
        return subprocess.run([self.wine_run, self.prefix, self.program, *arguments],
                              stdout=subprocess.DEVNULL, stderr=stderr, timeout=60)

    def test_arguments_reach_the_program_as_given_with_its_name_first(self):
        arguments = ["--adresse", "x y", 'a"b', "C:\\Daten\\", "", "ümlaut €", "\U0001F4C1",
                     "--adresse=http://127.0.0.1:3000/?a=b c"]
        done = self.run_program(arguments, subprocess.PIPE)
        self.assertEqual(done.returncode, 0)
        lines = done.stderr.split(b"\n")
        self.assertEqual(lines[-1], b"", "the last line ends with a line break")
        self.assertNotIn(b"\r", done.stderr, "lines end in \\n alone, as on Linux")
        texts = [line.decode("utf-8") for line in lines[:-1]]
        for text in texts:
            self.assertTrue(text.startswith("App-Hülle: «") and text.endswith("»"), text)
        received = [text[len("App-Hülle: «"):-1] for text in texts]
        self.assertTrue(received[0].lower().endswith("prozess_programm.exe"), received[0])
        self.assertEqual(received[1:], arguments)

    def test_lines_reach_a_file_while_the_program_runs(self):
        # The C runtime buffers a stream that is a file; the lines must not wait for the exit.
        with tempfile.TemporaryDirectory() as ordner:
            fehler = os.path.join(ordner, "stderr.txt")
            weiter = os.path.join(ordner, "weiter")
            with open(fehler, "wb") as ausgabe:
                prozess = subprocess.Popen(
                    [self.wine_run, self.prefix, self.program, "--bis",
                     "Z:" + weiter.replace("/", "\\")],
                    stdout=subprocess.DEVNULL, stderr=ausgabe)
            try:
                erwartet = "App-Hülle: eine Meldung\nApp-Hülle: noch eine\n".encode()
                frist = time.monotonic() + 30
                while time.monotonic() < frist and prozess.poll() is None:
                    with open(fehler, "rb") as f:
                        if f.read() == erwartet:
                            break
                    time.sleep(0.1)
                with open(fehler, "rb") as f:
                    self.assertEqual(f.read(), erwartet)
                self.assertIsNone(prozess.poll(), "the program still runs")
            finally:
                open(weiter, "w").close()
                prozess.wait(60)
            self.assertEqual(prozess.returncode, 0)

    def test_without_a_standard_error_stream_the_lines_are_dropped(self):
        # A start from the desktop: no handle at all.
        done = subprocess.run([self.wine_run, self.prefix, self.program, "eins"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              stdin=subprocess.DEVNULL, timeout=60, close_fds=True,
                              preexec_fn=lambda: __import__("os").close(2))
        self.assertEqual(done.returncode, 0)


if __name__ == "__main__":
    Prozess.wine_run, Prozess.prefix, Prozess.program = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1], verbosity=2)
