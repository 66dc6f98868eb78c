#!/usr/bin/env python3
"""tools/check-includes on small planted trees: every include against the ranks is named, and no other."""

import importlib.machinery
import importlib.util
import pathlib
import subprocess
import sys
import tempfile
import unittest

TOOL = pathlib.Path(__file__).resolve().parents[2] / "tools" / "check-includes"
loader = importlib.machinery.SourceFileLoader("check_includes", str(TOOL))
spec = importlib.util.spec_from_loader("check_includes", loader)
check = importlib.util.module_from_spec(spec)
loader.exec_module(check)

# Folders in rank order, lowest first.
ORDER = sorted(check.RANKS, key=check.RANKS.get)


class CheckIncludesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.folder.name)

    def tearDown(self):
        self.folder.cleanup()

    def plant(self, path: str, *includes: str):
        file = self.root / path
        file.parent.mkdir(parents=True, exist_ok=True)
        file.write_text("".join(f"#include {include}\n" for include in includes))

    def run_check(self) -> list[str]:
        result = subprocess.run([sys.executable, str(TOOL), "--root", str(self.root)], capture_output=True, text=True)
        lines = result.stdout.splitlines()
        self.assertEqual(result.returncode, 1 if lines else 0, result.stdout + result.stderr)
        return lines

    def test_an_include_into_the_next_higher_folder_is_named_for_every_folder(self):
        for lower, higher in zip(ORDER, ORDER[1:]):
            self.plant(f"src/{lower}/a.h", f'"{higher}/b.h"')
        self.plant(f"src/{ORDER[-1]}/b.h")
        found = self.run_check()
        for lower, higher in zip(ORDER, ORDER[1:]):
            self.assertTrue(any(line.startswith(f"src/{lower}/a.h:1: includes {higher}/b.h") for line in found),
                            f"{lower} -> {higher} not named in {found}")
        self.assertEqual(len(found), len(ORDER) - 1)

    def test_the_engines_folders_keep_their_own_order(self):
        engine = sorted(check.ENGINE_RANKS, key=check.ENGINE_RANKS.get)
        for lower, higher in zip(engine, engine[1:]):
            self.plant(f"src/engine/{lower}/a.cpp", f'"engine/{higher}/b.h"', f'"engine/{lower}/c.h"', '"core/d.h"')
        self.plant("src/engine/scene/e.cpp", '"engine/runtime.h"', '"engine/math/f.h"')
        self.plant("src/engine/runtime.cpp", '"engine/timeline/g.h"', '"engine/render/h.h"')
        self.plant("src/world/i.cpp", '"engine/render/j.h"')
        found = self.run_check()
        self.assertEqual(len(found), len(engine))
        self.assertIn("src/engine/scene/e.cpp:1: includes engine/runtime.h (engine/scene rank 4 -> engine/. rank 20)",
                      found)
        self.plant("src/engine/gadgets/k.cpp")
        self.assertIn("src/engine/gadgets: a folder without a rank; give it one in tools/check-includes",
                      self.run_check())

    def test_the_screens_folders_keep_their_own_order(self):
        screens = sorted(check.SCREENS_RANKS, key=check.SCREENS_RANKS.get)
        for lower, higher in zip(screens, screens[1:]):
            self.plant(f"src/screens/{lower}/a.cpp", f'"screens/{higher}/b.h"', f'"screens/{lower}/c.h"')
        # A circle: the shared models reach back into a screen group that includes them.
        self.plant("src/screens/shared/fleet/fleet_model.cpp", '"screens/base/buildings/building_model.h"')
        self.plant("src/screens/base/b.cpp", '"screens/shared/fleet/fleet_model.h"', '"screens/fleet/c.h"')
        self.plant("src/screens/register_types.cpp", '"screens/profile/register_types.h"', '"screens/shared/d.h"')
        found = self.run_check()
        self.assertEqual(len(found), len(screens))
        self.assertIn("src/screens/shared/fleet/fleet_model.cpp:1: includes screens/base/buildings/building_model.h "
                      "(screens/shared rank 1 -> screens/base rank 10)", found)
        self.plant("src/screens/gadgets/k.cpp")
        self.assertIn("src/screens/gadgets: a folder without a rank; give it one in tools/check-includes",
                      self.run_check())

    def test_the_services_folders_keep_their_own_order(self):
        services = sorted(check.SERVICES_RANKS, key=check.SERVICES_RANKS.get)
        for lower, higher in zip(services, services[1:]):
            self.plant(f"src/services/{lower}/a.cpp", f'"services/{higher}/b.h"', f'"services/{lower}/c.h"')
        # The circles that the services once had: a game service told the telemetry of the player, and the rating
        # prompt of the account asked the promotion engine.
        self.plant("src/services/game/player/p.cpp", '"services/account/telemetry/t.h"')
        self.plant("src/services/account/r.cpp", '"services/commerce/pennant_service.h"', '"services/game/s.h"')
        self.plant("src/services/register_types.cpp", '"services/commerce/register_types.h"')
        found = self.run_check()
        self.assertEqual(len(found), len(services) + 1)
        self.assertIn("src/services/account/r.cpp:1: includes services/commerce/pennant_service.h "
                      "(services/account rank 2 -> services/commerce rank 4)", found)

    def test_an_include_is_ranked_by_the_file_it_finds(self):
        # Beside the including file first, as the compiler looks: a relative path that climbs into a higher folder
        # is named, one that stays within its folder is not.
        self.plant("src/ui/presentation/panel.h")
        self.plant("src/ui/binding/binders/smart_binder.h")
        self.plant("src/network/a.cpp", '"../ui/presentation/panel.h"', '"../core/string.h"')
        self.plant("src/ui/binding/b.cpp", '"binders/smart_binder.h"', '"../presentation/panel.h"')
        self.plant("src/screens/shared/c.cpp", '"../base/d.h"')
        self.plant("src/screens/base/d.h")
        self.plant("src/core/string.h")
        self.assertEqual(self.run_check(), [
            "src/network/a.cpp:1: includes ui/presentation/panel.h (rank 8 -> rank 17)",
            "src/screens/shared/c.cpp:1: includes screens/base/d.h (screens/shared rank 1 -> screens/base rank 10)",
        ])

    def test_interfaces_and_records_of_a_higher_folder_are_not_exempt(self):
        self.plant("src/network/a.cpp", '"ui/presentation/i_ui_root_setup.h"', '"screens/profile/hud_types.h"',
                   '"world/enums.h"')
        self.assertEqual(len(self.run_check()), 3)

    def test_lower_folders_contracts_and_libraries_that_are_allowed_pass(self):
        self.plant("src/services/a.cpp", '"contracts/ui/i_ui_popup_service.h"', '"components/enums.h"',
                   '"foundation/frame/i_application_manager.h"', '"services/b.h"', "<vector>", "<fmt/format.h>")
        self.plant("src/engine/b.cpp", "<SDL.h>", '"core/string.h"')
        self.plant("src/app/c.cpp", '"screens/anything.h"', '"devtools/x.h"')
        self.plant("apps/client/main.cpp", '"app/application.h"', '"screens/s.h"')
        self.plant("apps/devserver/server.cpp", "<boost/beast/http.hpp>", '"devserver/game/world.h"')
        self.plant("tests/support/driver.h", '"app/application.h"', '"devserver/dev_server.h"')
        self.assertEqual(self.run_check(), [])

    def test_the_contracts_may_not_reach_up_for_a_concrete_header(self):
        self.plant("src/contracts/ui/i_tooltip_service.h", '"ui/presentation/anchors/cross_layer_anchor.h"')
        self.assertEqual(len(self.run_check()), 1)

    def test_nothing_in_src_includes_apps_or_tests_and_apps_include_no_tests(self):
        self.plant("src/app/a.cpp", '"devserver/dev_server.h"', '"tests/support/ui_driver.h"')
        self.plant("apps/client/main.cpp", '"tests/support/ui_driver.h"')
        self.plant("tests/support/b.h", '"tests/scenarios/social_scenario.h"')
        self.assertEqual(len(self.run_check()), 4)

    def test_the_game_includes_no_wrapped_library_and_the_client_program_no_server_library(self):
        self.plant("src/screens/a.cpp", "<SDL.h>", "<curl/curl.h>", "<unicode/ucnv.h>")
        self.plant("apps/client/main.cpp", "<boost/asio.hpp>")
        self.assertEqual(len(self.run_check()), 4)

    def test_a_folder_without_a_rank_fails(self):
        self.plant("src/newfolder/a.h")
        found = self.run_check()
        self.assertEqual(len(found), 1)
        self.assertIn("src/newfolder", found[0])


if __name__ == "__main__":
    unittest.main()
