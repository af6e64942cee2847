# Thin wrapper around CMake presets; CMake is the build.
PRESETS      := linux win64 win32
TEST_PRESETS := linux linux-sanitize win64 win32

.PHONY: all test bench deps test-deps clean $(addprefix build-,$(TEST_PRESETS))

all: deps $(addprefix build-,$(PRESETS))

test: test-deps $(addprefix build-,$(TEST_PRESETS))
	@set -e; for p in $(TEST_PRESETS); do \
	  echo "== tests: $$p"; ctest --preset $$p; \
	done

bench: deps build-linux
	build/linux/bench/keldarro_bench

$(addprefix build-,$(TEST_PRESETS)): build-%:
	cmake --preset $* >/dev/null
	cmake --build --preset $*

deps:
	@scripts/install-deps build

test-deps:
	@scripts/install-deps test

clean:
	rm -rf build dist
