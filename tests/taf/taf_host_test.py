"""The outside host: its reading of report lines, with pieces joined again and runs that break the protocol refused, and
the start of its dev server."""

import importlib.machinery
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

HOST = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "taf-host")
loader = importlib.machinery.SourceFileLoader("taf_host", HOST)
spec = importlib.util.spec_from_loader("taf_host", loader)
host = importlib.util.module_from_spec(spec)
loader.exec_module(host)


def reports(*lines):
    """The run after the lines, one a second."""
    run = host.Run()
    for now, line in enumerate(lines):
        run.on_report(*host.parse_report(line), float(now))
    return run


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
        return reports(*lines)

    def test_follows_a_run_from_device_to_the_last_result(self):
        run = self.reports("[TAF>DeviceInfo" + "\tx" * 12 + "<TAF]", "[TAF>RunTests\t1\tA.S<TAF]",
                           "[TAF>TestStarted\tA.S\tTrue\t30.0<TAF]", "[TAF>ExtFile\tFailure\t/tmp/1.png<TAF]",
                           "[TAF>TestFinished\tA.S\tFailure\tbroke\tError: broke<TAF]")
        self.assertTrue(run.is_complete())
        self.assertEqual(run.tests["A.S"].state, "Failure")
        self.assertEqual(run.tests["A.S"].files, [("Failure", "/tmp/1.png")])

    def test_names_the_tests_that_the_first_run_left_for_the_next(self):
        device = "[TAF>DeviceInfo" + "\tx" * 12 + "<TAF]"
        run = self.reports(device, "[TAF>RunNextTime\t2\tB.S\tC.S<TAF]", "[TAF>RunTests\t1\tA.S<TAF]")
        self.assertEqual(run.left_for_next, ["B.S", "C.S"])
        self.assertEqual(host.left_for_next([run]), "taf-host: 2 tests left for the next run: B.S, C.S")
        self.assertIsNone(host.left_for_next([self.reports(device, "[TAF>RunNextTime\t0<TAF]")]))
        with self.assertRaises(host.ProtocolError):
            self.reports(device, "[TAF>RunNextTime\t3\tB.S<TAF]")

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


class PerfTableTest(unittest.TestCase):
    START = ["[TAF>DeviceInfo" + "\tx" * 12 + "<TAF]", "[TAF>RunTests\t1\tP.Basics<TAF]",
             "[TAF>TestStarted\tP.Basics\tFalse\t600.0<TAF]"]

    @staticmethod
    def fps_line(name, min_rate, histogram):
        counts = [0] * 71
        for rate, frames in histogram.items():
            counts[rate] = frames
        values = [name, "2.0", "2.1", "40.0", str(min_rate), "70", "1", "80.5", "412.25"] + [str(c) for c in counts]
        return "[TAF>PerfMonitor\t" + "\t".join(values) + "<TAF]"

    def test_a_block_joins_its_frame_rates_and_its_traffic_into_one_row(self):
        run = reports(*self.START,
                              self.fps_line("SECTOR", 10, {10: 1, 25: 4, 30: 15, 60: 80}),
                              "[TAF>PerfMonitor\tSECTOR\tActiveSeconds\t2.0\tSECTOR_Dlc\t0\t0\t"
                              "SECTOR_Websocket\t2048\t1024\tSECTOR_Http\t1024\t0<TAF]")
        block = run.blocks[("P.Basics", "SECTOR")]
        self.assertEqual(block.frames, 100)
        # The 50th fastest frame ran at 60 a second, the 95th at 30 and the 99th at 25.
        self.assertAlmostEqual(block.median_ms, 1000 / 60)
        self.assertAlmostEqual(block.slow5_ms, 1000 / 30)
        self.assertAlmostEqual(block.slow1_ms, 40.0)
        self.assertAlmostEqual(block.worst_ms, 100.0)
        self.assertEqual(block.memory_mib, 412.25)
        self.assertEqual(block.traffic, {"Dlc": (0, 0), "Websocket": (2048, 1024), "Http": (1024, 0)})
        table = host.perf_table(run.blocks.values()).splitlines()
        self.assertEqual(table[0].split(), ["test", "block", "frames", "median", "ms", "95%", "ms", "99%", "ms",
                                            "worst", "ms", "memory", "MiB", "KiB", "down/up"])
        self.assertEqual(table[1].split(),
                         ["P.Basics", "SECTOR", "100", "16.7", "33.3", "40.0", "100.0", "412", "3.0/1.0"])
        again = host.Block.from_json(block.as_json())
        self.assertEqual(host.perf_table([again]), host.perf_table([block]))

    def test_the_top_bucket_is_a_bound_that_no_figure_puts_above_the_worst_frame(self):
        # Every frame at 70 a second or more, the slowest of them at 89: none took 14.3 ms.
        run = reports(*self.START, self.fps_line("Menus", 89, {70: 50}))
        block = run.blocks[("P.Basics", "Menus")]
        self.assertAlmostEqual(block.worst_ms, 1000 / 89)
        for figure in (block.median_ms, block.slow5_ms, block.slow1_ms):
            self.assertLessEqual(figure, block.worst_ms)
        row = host.perf_table([block]).splitlines()[1].split()
        self.assertEqual(row[3:7], ["<=11.2", "<=11.2", "<=11.2", "11.2"])
        self.assertEqual(host.perf_table([host.Block.from_json(block.as_json())]), host.perf_table([block]))
        # Below the top bucket a figure is the bucket's own time.
        mixed = reports(*self.START, self.fps_line("Base", 30, {70: 60, 30: 40})).blocks[("P.Basics", "Base")]
        self.assertEqual(mixed.bounds, {"median"})
        self.assertAlmostEqual(mixed.slow5_ms, 1000 / 30)

    def test_a_later_line_of_a_block_replaces_the_earlier_and_a_short_one_is_refused(self):
        run = reports(*self.START, self.fps_line("Flood", 5, {5: 3}), self.fps_line("Flood", 20, {20: 8}))
        self.assertEqual(run.blocks[("P.Basics", "Flood")].frames, 8)
        self.assertAlmostEqual(run.blocks[("P.Basics", "Flood")].worst_ms, 50.0)
        for line in ["[TAF>PerfMonitor\tX\t1.0\t1.0\t5<TAF]", "[TAF>PerfMonitor\tX\tActiveSeconds\t1.0\tX_Dlc\t5<TAF]"]:
            with self.assertRaises(host.ProtocolError, msg=line):
                reports(*self.START, line)

    def test_the_host_ends_a_test_as_a_pass(self):
        run = reports(*self.START, self.fps_line("Flood", 5, {5: 3}))
        self.assertEqual(run.first_measurement, 3.0)
        run.end_current(70.0, "ended by the host")
        self.assertTrue(run.is_complete())
        self.assertEqual(run.tests["P.Basics"].state, "Success")
        self.assertTrue(run.measured("P.Basics"))
        self.assertFalse(reports(*self.START).measured("P.Basics"))

    def test_a_phase_that_the_host_ends_with_its_test_is_measured(self):
        # A test that runs without end begins its measured span as a phase, and never reports its end.
        run = reports(*self.START)
        run.client_pid = os.getpid()
        run.on_report(*host.parse_report("[TAF>MetaData\tPhase\tSectorFlood1000<TAF]"), 3.0)
        for longest in ("31.50", "44.30"):
            run.on_log("Frame timer: 12.00 ms of the main thread's time a frame, 25.00 ms of wall time (longest "
                       f"{longest} ms), over 60 frames in 2.0 s, of which 60 were drawn (0 asked for); 500 draw calls "
                       "and 9000 triangles a drawn frame, which drew 100% of the screen on average")
        run.end_current(63.0, "ended by the host")
        [phase] = run.phases
        self.assertEqual((phase.name, phase.seconds), ("SectorFlood1000", 60.0))
        self.assertEqual(phase.frames, 120)
        self.assertEqual(phase.longest_ms, 44.3)
        self.assertEqual(host.phase_table(run.phases).splitlines()[1].split()[6], "44.3")

    def test_a_limit_counts_the_games_time_and_not_its_waits_for_a_processor(self):
        waited = [0.0]
        run = host.Run(waited=lambda: waited[0])
        for now, line in enumerate(self.START):
            run.on_report(*host.parse_report(line), float(now))
        started = run.current.started
        limit = run.current.limit
        # Three quarters of a loaded machine's time went to other programs.
        waited[0] = 3 * limit
        self.assertFalse(run.overran(started + 4 * limit, grace=30))
        self.assertEqual(run.current.waited, 3 * limit)
        self.assertTrue(run.overran(started + 4 * limit + 31, grace=30), "past the limit in the game's own time")
        # A test that waits on something that never comes waits in the game's time.
        idle = reports(*self.START)
        self.assertTrue(idle.overran(idle.current.started + limit + 31, grace=30))
        self.assertFalse(idle.overran(idle.current.started + limit + 29, grace=30))
        self.assertIn("waiting for a processor", host.took(run.current))

    def test_end_after_names_a_test_in_full_or_by_its_method(self):
        # The client names a test "Method.Suite.Namespace..."; --end-after takes either form.
        full = "FleetFloodSectorStressTest.FleetsStressTest.Automation.Brask"
        self.assertEqual(host.end_limit({"FleetFloodSectorStressTest": 60.0}, full), 60.0)
        self.assertEqual(host.end_limit({full: 5.0}, full), 5.0)
        self.assertIsNone(host.end_limit({"FleetFloodQuick": 60.0}, full))


class RequiredBlocksTest(unittest.TestCase):
    """--require-block fails a passing test that did not report a named block from the monitor named, in its result,
    its JUnit file and the host's exit, against a client and a dev server that only say their lines."""

    CLIENT = ["[TAF>DeviceInfo" + "\tx" * 12 + "<TAF]", "[TAF>RunTests\t1\tP.Basics<TAF]",
              "[TAF>TestStarted\tP.Basics\tFalse\t600.0<TAF]",
              PerfTableTest.fps_line("GLOBAL", 20, {30: 10}), PerfTableTest.fps_line("LOGIN", 20, {30: 10}),
              # Opened and closed, but no frame counted.
              PerfTableTest.fps_line("BaseFPS", 20, {}),
              "[TAF>PerfMonitor\tGLOBAL\tActiveSeconds\t2.0\tGLOBAL_Dlc\t0\t0<TAF]",
              "[TAF>TestFinished\tP.Basics\tSuccess\t\t<TAF]"]

    def setUp(self):
        self.bin = tempfile.TemporaryDirectory()
        self.addCleanup(self.bin.cleanup)
        server = ("import time; print('brask-devserver is listening on http://127.0.0.1:4321', flush=True); "
                  "time.sleep(60)")
        client = "import sys; sys.stdout.write(" + repr("\n".join(self.CLIENT) + "\n") + ")"
        for name, script in (("brask-devserver", server), ("brask", client)):
            path = os.path.join(self.bin.name, name)
            with open(path, "w", encoding="utf-8") as out:
                out.write(f"#!{sys.executable}\n{script}\n")
            os.chmod(path, 0o755)

    def host(self, *required):
        junit = os.path.join(self.bin.name, "taf.xml")
        command = [sys.executable, HOST, "--bin", self.bin.name, "--filter", "+n=Basics", "--junit", junit]
        for block, monitor in required:
            command += ["--require-block", block, monitor]
        done = subprocess.run(command, capture_output=True, text=True, timeout=60)
        failure = None
        if done.returncode != 2:
            found = ET.parse(junit).getroot().find("testcase/failure")
            failure = None if found is None else found.get("message")
        return done.returncode, failure

    def test_a_block_missing_from_a_monitor_fails_the_test(self):
        cases = [
            ([], 0, None),
            ([("GLOBAL", "both"), ("LOGIN", "framework")], 0, None),
            ([("GLOBAL", "both"), ("LOGIN", "custom")], 1, "it reported no block LOGIN (custom)"),
            ([("LOGIN", "both"), ("BaseFPS", "framework"), ("SECTOR", "custom")], 1,
             "it reported no block LOGIN (custom), BaseFPS (framework), SECTOR (custom)"),
        ]
        for required, code, failure in cases:
            self.assertEqual(self.host(*required), (code, failure), required)

    def test_refuses_a_monitor_that_it_does_not_know(self):
        self.assertEqual(self.host(("GLOBAL", "fps"))[0], 2)


class CloseOrderTest(unittest.TestCase):
    """--close-order fails a passing test whose monitor did not report the blocks named in that order, or that did not
    close one of them: each monitor reports the blocks a test closed in the order they closed, then those left open."""

    @staticmethod
    def closed(name, monitor="framework"):
        message = "_StopPerformanceMonitor" if monitor == "framework" else "StopPerfMon"
        return f'[Info] TAF: The game has sent the message {message}<["{name}"] to the test'

    @classmethod
    def run_of(cls, framework, custom=(), left_open=("GLOBAL",)):
        lines = ["[TAF>DeviceInfo" + "\tx" * 12 + "<TAF]", "[TAF>RunTests\t1\tP.GameSections<TAF]",
                 "[TAF>TestStarted\tP.GameSections\tFalse\t600.0<TAF]"]
        lines += [cls.closed(name) for name in framework if name not in left_open]
        lines += [cls.closed(name, "custom") for name in custom if name not in left_open]
        lines += [PerfTableTest.fps_line(name, 20, {30: 10}) for name in framework]
        lines += [f"[TAF>PerfMonitor\t{name}\tActiveSeconds\t2.0\t{name}_Dlc\t0\t0<TAF]" for name in custom]
        lines += ["[TAF>TestFinished\tP.GameSections\tSuccess\t\t<TAF]",
                  # After the test, the game's answers are no longer the test's.
                  cls.closed("base_to_sector")]
        run = host.Run()
        joiner = host.Reassembler()
        for line in lines:
            run.on_log(line)
            report = joiner.feed(line)
            if report is not None:
                run.on_report(*host.parse_report(report), 0.0)
        return run

    def test_a_block_closed_at_another_hop_or_never_is_out_of_place(self):
        hops = ["base_to_galaxy", "galaxy_to_base", "base_to_sector"]
        cases = [
            # As the route closes them, with a block of its own before and one left open after them.
            (["HotLoadTime", "base_to_galaxy", "galaxy_to_base", "base_to_sector", "GLOBAL"], [], (), []),
            # The second hop's block closed a hop late, after the third's.
            (["base_to_galaxy", "base_to_sector", "galaxy_to_base"], [], (),
             ["framework: base_to_galaxy, base_to_sector, galaxy_to_base"]),
            # Left open to the end, it is reported after the last.
            (["base_to_galaxy", "base_to_sector", "GLOBAL", "galaxy_to_base"], [], ("GLOBAL", "galaxy_to_base"),
             ["framework: base_to_galaxy, base_to_sector, galaxy_to_base", "framework: galaxy_to_base never closed"]),
            # The last left open is reported in its own place, but was never closed.
            (["base_to_galaxy", "galaxy_to_base", "base_to_sector", "GLOBAL"], [], ("GLOBAL", "base_to_sector"),
             ["framework: base_to_sector never closed"]),
            # One missing is the business of --require-block; the rest keep their order.
            (["base_to_galaxy", "base_to_sector"], [], (), []),
            # The custom monitor's order is its own.
            (["base_to_galaxy", "galaxy_to_base", "base_to_sector"], ["base_to_sector", "base_to_galaxy"], (), []),
        ]
        for framework, custom, left_open, wrong in cases:
            run = self.run_of(framework, custom, left_open)
            self.assertEqual(run.misplaced_blocks("P.GameSections", [("framework", hops)]), wrong, framework)
        run = self.run_of(["base_to_galaxy", "galaxy_to_base"], ["galaxy_to_base", "base_to_galaxy"])
        self.assertEqual(run.misplaced_blocks("P.GameSections", [("both", ["base_to_galaxy", "galaxy_to_base"])]),
                         ["custom: galaxy_to_base, base_to_galaxy"])
        # Each monitor's closes are its own: a block that only the framework's meter closed is open in the other.
        run = self.run_of(["base_to_galaxy"], ["base_to_galaxy"], left_open=())
        run.closed[("P.GameSections", "custom")].clear()
        self.assertEqual(run.misplaced_blocks("P.GameSections", [("both", ["base_to_galaxy"])]),
                         ["custom: base_to_galaxy never closed"])

    def test_fails_the_passing_test_in_its_result_and_refuses_an_order_without_a_monitor(self):
        with tempfile.TemporaryDirectory() as bin_dir:
            # The test closed both blocks, as the game's answers in its log say.
            lines = RequiredBlocksTest.CLIENT[:-1] + [self.closed("GLOBAL"), self.closed("LOGIN")]
            lines += RequiredBlocksTest.CLIENT[-1:]
            server = ("import time; print('brask-devserver is listening on http://127.0.0.1:4321', flush=True); "
                      "time.sleep(60)")
            client = "import sys; sys.stdout.write(" + repr("\n".join(lines) + "\n") + ")"
            for name, script in (("brask-devserver", server), ("brask", client)):
                path = os.path.join(bin_dir, name)
                with open(path, "w", encoding="utf-8") as out:
                    out.write(f"#!{sys.executable}\n{script}\n")
                os.chmod(path, 0o755)
            junit = os.path.join(bin_dir, "taf.xml")

            def host_with(*order):
                command = [sys.executable, HOST, "--bin", bin_dir, "--filter", "+n=Basics", "--junit", junit,
                           "--close-order", *order]
                return subprocess.run(command, capture_output=True, text=True, timeout=60).returncode

            self.assertEqual(host_with("framework", "GLOBAL", "LOGIN"), 0)
            self.assertEqual(host_with("framework", "LOGIN", "GLOBAL"), 1)
            self.assertEqual(ET.parse(junit).getroot().find("testcase/failure").get("message"),
                             "it closed its blocks out of order: framework: GLOBAL, LOGIN")
            self.assertEqual(host_with("GLOBAL", "LOGIN", "BASE"), 2)
            self.assertEqual(host_with("framework", "GLOBAL"), 2)


class RequiredCommandsTest(unittest.TestCase):
    """--require-sent fails a passing test that did not send the game a command with the arguments named exactly that
    many times, as the client's log says what each test sent: a launch parameter that the test did not act on."""

    LINES = ["[TAF>DeviceInfo" + "\tx" * 12 + "<TAF]", "[TAF>RunTests\t1\tF.Flood<TAF]",
             # Before the test, a command is nobody's.
             "[Info] TAF: The test has sent a message _Sleep>[0.375] to the game",
             "[TAF>TestStarted\tF.Flood\tFalse\t600.0<TAF]",
             "[Info] TAF: The test has sent a message SelectSector>[\"sec_aurelon\"] to the game",
             "[Info] TAF: The message SelectSector>[\"sec_aurelon\"] from the test has been successfully processed "
             "by the game",
             "[Info] TAF: The test has sent a message _Sleep>[0.5] to the game"]
    LINES += ["[Info] TAF: The test has sent a message _Sleep>[0.375] to the game"] * 3
    LINES += ["[TAF>TestFinished\tF.Flood\tSuccess\t\t<TAF]"]

    def test_counts_each_command_with_its_own_arguments_while_the_test_runs(self):
        run = host.Run()
        joiner = host.Reassembler()
        for line in self.LINES:
            run.on_log(line)
            report = joiner.feed(line)
            if report is not None:
                run.on_report(*host.parse_report(report), 0.0)
        cases = [
            ([("SelectSector", '["sec_aurelon"]', "1"), ("_Sleep", "[0.375]", "3"), ("_Sleep", "[0.5]", "1")], []),
            ([("SelectSector", '["sec_velmora"]', "1")], ['SelectSector ["sec_velmora"] 0 times, not 1']),
            ([("_Sleep", "[0.375]", "4"), ("_Sleep", "[0.375]", "2")],
             ["_Sleep [0.375] 3 times, not 4", "_Sleep [0.375] 3 times, not 2"]),
        ]
        for required, wrong in cases:
            self.assertEqual(run.miscounted_commands("F.Flood", required), wrong, required)

    def test_fails_the_passing_test_in_its_result_and_refuses_a_count_that_is_no_number(self):
        with tempfile.TemporaryDirectory() as bin_dir:
            server = ("import time; print('brask-devserver is listening on http://127.0.0.1:4321', flush=True); "
                      "time.sleep(60)")
            client = "import sys; sys.stdout.write(" + repr("\n".join(self.LINES) + "\n") + ")"
            for name, script in (("brask-devserver", server), ("brask", client)):
                path = os.path.join(bin_dir, name)
                with open(path, "w", encoding="utf-8") as out:
                    out.write(f"#!{sys.executable}\n{script}\n")
                os.chmod(path, 0o755)
            junit = os.path.join(bin_dir, "taf.xml")

            def host_with(*required):
                command = [sys.executable, HOST, "--bin", bin_dir, "--filter", "+n=Flood", "--junit", junit]
                for each in required:
                    command += ["--require-sent", *each]
                return subprocess.run(command, capture_output=True, text=True, timeout=60).returncode

            self.assertEqual(host_with(("_Sleep", "[0.375]", "3")), 0)
            self.assertEqual(host_with(("_Sleep", "[0.375]", "4"), ("SelectSector", '["sec_aurelon"]', "1")), 1)
            self.assertEqual(ET.parse(junit).getroot().find("testcase/failure").get("message"),
                             "it sent _Sleep [0.375] 3 times, not 4")
            self.assertEqual(host_with(("_Sleep", "[0.375]", "four")), 2)


class JunitTest(unittest.TestCase):
    def test_runs_against_one_server_keep_every_result_and_name_the_later_ones(self):
        device = "[TAF>DeviceInfo" + "\tx" * 12 + "<TAF]"
        first = reports(device, "[TAF>RunTests\t1\tA.S<TAF]", "[TAF>TestStarted\tA.S\tTrue\t30.0<TAF]",
                        "[TAF>TestFinished\tA.S\tSuccess\t\t<TAF]")
        # The second run broke off in its first test, before the second.
        second = reports(device, "[TAF>RunTests\t2\tA.S\tB.S<TAF]", "[TAF>TestStarted\tA.S\tTrue\t30.0<TAF]",
                         "[TAF>TestFinished\tA.S\tFailure\tbroke\tError: broke<TAF]")
        with tempfile.NamedTemporaryFile(suffix=".xml") as out:
            host.write_junit(out.name, [first, second], "the client ended")
            suite = ET.parse(out.name).getroot()
        self.assertEqual([case.get("name") for case in suite], ["A.S", "A.S (run 2)", "B.S"])
        self.assertEqual((suite.get("tests"), suite.get("failures")), ("3", "2"))
        self.assertIsNone(suite[0].find("failure"))
        self.assertEqual(suite[2].find("failure").get("type"), "NotRun")


class ClientCommandTest(unittest.TestCase):
    """A run that measures sees the client at the game's own frame rate, drawing every frame; any other runs fast."""

    def params(self, *extra):
        options = host.argparse.Namespace(bin="bin", filter="+ss", param=[], size=None, as_device=False,
                                          require_perf=False, perf_json=None, phases=False, pin=None)
        for name, value in extra:
            setattr(options, name, value)
        command = host.client_command(options, 4321, "data")
        return {command[at + 1]: command[at + 2] for at, word in enumerate(command) if word == "--param"}

    def test_only_a_run_that_does_not_measure_lifts_the_frame_rate_and_draws_when_asked(self):
        fast = {"TAF_TEST_FILTER": "+ss", "frame_rate_floor": str(host.FAST_FRAME_RATE), "frames_drawn": "when_asked"}
        self.assertEqual(self.params(), fast)
        for measuring in (("require_perf", True), ("perf_json", "perf.json"), ("as_device", True)):
            self.assertEqual(self.params(measuring), {"TAF_TEST_FILTER": "+ss"}, measuring)

    def test_a_parameter_that_the_run_gives_wins(self):
        self.assertEqual(self.params(("param", [("frame_rate_floor", "30")]))["frame_rate_floor"], "30")


class StartServerTest(unittest.TestCase):
    """The dev server's own port is taken from its line, so that a run cannot end up at another run's server."""

    def server(self, script):
        return [sys.executable, "-c", script]

    def test_takes_the_port_from_the_line_that_the_server_prints_once_it_listens(self):
        # Then more than a pipe holds: the server must not wait on it.
        script = ("print('request 1'); print('brask-devserver is listening on http://127.0.0.1:4321, "
                  "with its debug operations', flush=True); [print('frame ' * 10) for _ in range(20000)]")
        process, port = host.start_server(self.server(script), dict(os.environ), 10)
        self.assertEqual(port, 4321)
        self.assertEqual(process.wait(timeout=10), 0)

    def test_fails_for_a_server_that_ends_before_it_listens(self):
        with self.assertRaisesRegex(RuntimeError, "ended before it listened"):
            host.start_server(self.server("print('no port to be had')"), dict(os.environ), 10)


if __name__ == "__main__":
    unittest.main()
