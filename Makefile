# The front door. Each target installs what is missing and builds what it needs.

FUZZ_SECONDS ?= 60
BRASK_PORT ?= 8642

.PHONY: run test bench fuzz format clean deps

# Options go to the game: make run ARGS="--size 2340x1080"
run: build/release/build.ninja
	@cmake --build --preset release --target brask brask-devserver content
	@BRASK_PORT=$(BRASK_PORT) tools/run build/release/bin $(ARGS)

test: build/dev/build.ninja
	cmake --build --preset dev
	@ln -sf build/dev/compile_commands.json .
	ctest --preset dev --parallel $(shell nproc)

bench: build/release/build.ninja
	cmake --build --preset release --target brask-bench
	build/release/bin/brask-bench $(ARGS)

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
