# The front door. Each target installs what is missing and builds what it needs.

FUZZ_SECONDS ?= 60
BRASK_PORT ?= 8642

PERF_SIZE ?= 1280x720
PERF_FLIGHT_SECONDS ?= 60
PERF_DIR = build/release/perf
# The performance suite's measured routes, then the fleet floods of fixed size.
PERF_TESTS = Basics BaseBiomes GameSections UITest MediumSectorScrollPerformance ReallyBigSectorScrollPerformance \
             FleetFloodDetailed FleetFloodQuick FleetFloodAtCapitalNode

STILL_SECONDS ?= 60
STILL_CORES ?= 4

SECTOR_FLEETS ?= 1000

PROBE_SECONDS ?= 180
SECTOR_CORES ?= 4

.PHONY: run test coverage bench probe-saves perf perf-screens perf-sector fuzz format clean deps

# Options go to the game: make run ARGS="--size 2340x1080"
run: build/release/build.ninja
	@cmake --build --preset release --target brask brask-devserver content
	@BRASK_PORT=$(BRASK_PORT) tools/run build/release/bin $(ARGS)

test: build/dev/build.ninja
	cmake --build --preset dev
	@ln -sf build/dev/compile_commands.json .
	ctest --preset dev --parallel $(shell nproc)

# Which functions and lines of src/ and apps/ the whole test run runs, and which only the scenarios and in-game suites
# run: the report, the lists and the summary land in build/coverage/ (tools/coverage), with the keys that screens publish
# and show and that no test reads (unread-keys.txt, tools/checks/unread_keys.py). Not a gate.
coverage: build/coverage/build.ninja
	@# The build runs programs of its own (the content's packer asks one for its types), which count too: elsewhere.
	LLVM_PROFILE_FILE=$(CURDIR)/build/coverage/profiles/build/%m.profraw cmake --build --preset coverage
	tools/coverage --parallel $(shell nproc)
	@# The keys that run and are shown, and that no test reads, which coverage cannot see.
	python3 tools/checks/unread_keys.py --output build/coverage/unread-keys.txt | tail -1

bench: build/release/build.ninja
	cmake --build --preset release --target brask-bench content
	build/release/bin/brask-bench $(ARGS)

# What the dev server writes as its world grows: an idle world of 200 players and then of 5,000 (rows and bytes written
# a second, processor time, /health's wait and a sign-up's cost at each), and the store's log through
# $(PROBE_SECONDS) s of 250 orders a second with 1,000 players. Prints the figures; checks no time.
probe-saves: build/release/build.ninja
	cmake --build --preset release --target devserver_tests
	BRASK_PROBE_SECONDS=$(PROBE_SECONDS) build/release/bin/devserver_tests --gtest_also_run_disabled_tests \
	    --gtest_filter='SavesProbe.*'

# The performance suite and the fleet floods in full, drawn in software at a phone-like size, each test against a
# fresh server and client; then the endless sector flood with 100 and with 1000 fleets in flight, each ended after a
# minute of flight. Prints one table of every measurement block, whose rows are also in $(PERF_DIR)/*.json. The sector
# flood creates no more fleets than it aims for, so that it asks for no alliance; its fake fleets fly for half an hour,
# so none lands while it measures.
perf: build/release/build.ninja
	@cmake --build --preset release --target brask brask-devserver content
	@mkdir -p $(PERF_DIR) && rm -f $(PERF_DIR)/*.json
	@export LIBGL_ALWAYS_SOFTWARE=1; host="tools/taf-host --bin build/release/bin --size $(PERF_SIZE)"; status=0; \
	for test in $(PERF_TESTS); do \
	    $$host --filter "+n=$$test" --perf-json $(PERF_DIR)/$$test.json || status=1; \
	done; \
	for fleets in 100 1000; do \
	    $$host --filter "+n=FleetFloodSectorStressTest" --param TARGET_FLEETS_TO_CREATE $$fleets \
	        --param TOTAL_FLEETS_TO_CREATE $$fleets \
	        --end-after FleetFloodSectorStressTest $(PERF_FLIGHT_SECONDS) --perf-json $(PERF_DIR)/SectorFlood$$fleets.json \
	        || status=1; \
	done; \
	tools/taf-host --show-perf $$(ls -tr $(PERF_DIR)/*.json); \
	exit $$status

# What the screens that a player mostly looks at cost, drawn in software at a phone-like size: the front door and the
# filled base each left alone, and the base while its camera turns, each for $(STILL_SECONDS) s. Prints the client's
# processor time as a share of one core, its frames a second and the machine's load, on the $(STILL_CORES) least
# loaded cores.
perf-screens: build/release/build.ninja
	@cmake --build --preset release --target brask brask-devserver content
	@LIBGL_ALWAYS_SOFTWARE=1 tools/taf-host --bin build/release/bin --size $(PERF_SIZE) --as-device \
	    --filter "+n=StillScreens" --param STILL_SCREEN_SECONDS $(STILL_SECONDS) --phases --pin $(STILL_CORES)

# What a sector full of fleets in flight costs, drawn in software at a phone-like size: the sector flood pours
# $(SECTOR_FLEETS) fake fleets into a frontier sector, shown as the alliance's, then measures $(PERF_FLIGHT_SECONDS) s
# of their flight. Prints the median frame time and its slow tail, the client's processor time as a share of one
# core, its frames a second and the machine's load, on the $(SECTOR_CORES) least loaded cores; the sector's two
# pictures from before the measured span stay in the client's folder.
perf-sector: build/release/build.ninja
	@cmake --build --preset release --target brask brask-devserver content
	@LIBGL_ALWAYS_SOFTWARE=1 tools/taf-host --bin build/release/bin --size $(PERF_SIZE) \
	    --filter "+n=FleetFloodSectorStressTest" --param TARGET_FLEETS_TO_CREATE $(SECTOR_FLEETS) \
	    --param TOTAL_FLEETS_TO_CREATE $(SECTOR_FLEETS) --end-after FleetFloodSectorStressTest $(PERF_FLIGHT_SECONDS) \
	    --require-perf --phases --pin $(SECTOR_CORES)

fuzz: build/fuzz/build.ninja
	cmake --build --preset fuzz
	@set -e; for fuzzer in build/fuzz/bin/*_fuzzer; do \
	    corpus=build/fuzz/corpus/$${fuzzer##*/}; mkdir -p $$corpus; \
	    $$fuzzer $$corpus -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$$corpus-; \
	done

format: deps
	git ls-files -co --exclude-standard '*.h' '*.cpp' | xargs -P 8 -n 50 clang-format-19 -i

clean:
	rm -rf build compile_commands.json

deps:
	@tools/install-deps

build/%/build.ninja: | deps
	cmake --preset $*
