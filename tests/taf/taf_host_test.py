"""The outside host's reading of report lines: pieces joined again, and runs that break the protocol refused."""

import importlib.machinery
import importlib.util
import os
import unittest

HOST = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "taf-host")
loader = importlib.machinery.SourceFileLoader("taf_host", HOST)
spec = importlib.util.spec_from_loader("taf_host", loader)
host = importlib.util.module_from_spec(spec)
loader.exec_module(host)


class ReassemblerTest(unittest.TestCase):
    def test_joins_pieces_cut_after_a_tab_directly_and_others_with_the_dropped_line_feed(self):
        joiner = host.Reassembler()
        self.assertIsNone(joiner.feed("Starting Test Thread A.S"))
        self.assertIsNone(joiner.feed("[TAF>TestFinished\tA.S\t"))
        self.assertIsNone(joiner.feed("Failure\tfirst line"))
        self.assertEqual(joiner.feed("second line\t<TAF]"), "[TAF>TestFinished\tA.S\tFailure\tfirst line\nsecond line\t<TAF]")
        self.assertEqual(joiner.feed("[TAF>RunTests\t0<TAF]"), "[TAF>RunTests\t0<TAF]")
        self.assertIsNone(joiner.feed("Expected: '[TAF>RunTests\t8' in a message"))


class RunTest(unittest.TestCase):
    def reports(self, *lines):
        run = host.Run()
        for now, line in enumerate(lines):
            run.on_report(*host.parse_report(line), float(now))
        return run

    def test_follows_a_run_from_device_to_the_last_result(self):
        run = self.reports("[TAF>DeviceInfo" + "\tx" * 12 + "<TAF]", "[TAF>RunTests\t1\tA.S<TAF]",
                           "[TAF>TestStarted\tA.S\tTrue\t30.0<TAF]", "[TAF>ExtFile\tFailure\t/tmp/1.png<TAF]",
                           "[TAF>TestFinished\tA.S\tFailure\tbroke\tError: broke<TAF]")
        self.assertTrue(run.is_complete())
        self.assertEqual(run.tests["A.S"].state, "Failure")
        self.assertEqual(run.tests["A.S"].files, [("Failure", "/tmp/1.png")])

    def test_refuses_lines_out_of_order_or_short_of_values(self):
        device = "[TAF>DeviceInfo" + "\tx" * 12 + "<TAF]"
        broken = [
            ["[TAF>RunTests\t0<TAF]"],
            [device, "[TAF>RunTests\t2\tA.S<TAF]"],
            [device, "[TAF>RunTests\t1\tA.S<TAF]", "[TAF>TestStarted\tB.S\tTrue\t30.0<TAF]"],
            [device, "[TAF>RunTests\t1\tA.S<TAF]", "[TAF>TestStarted\tA.S\tTrue\t30.0<TAF]",
             "[TAF>TestFinished\tA.S\tPassed\t\t<TAF]"],
            ["[TAF>DeviceInfo\tx<TAF]"],
        ]
        for lines in broken:
            with self.assertRaises(host.ProtocolError, msg=lines[-1]):
                self.reports(*lines)


if __name__ == "__main__":
    unittest.main()
