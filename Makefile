# Thin wrapper around CMake presets; CMake is the build.
PRESETS      := linux win64 win32
TEST_PRESETS := linux linux-sanitize win64 win32 linux-fuzz linux-tsan

.PHONY: all test stress bench demo plots deps test-deps plot-deps clean $(addprefix build-,$(TEST_PRESETS))

all: deps $(addprefix build-,$(PRESETS))

test: test-deps $(addprefix build-,$(TEST_PRESETS))
	@set -e; for p in $(TEST_PRESETS); do \
	  echo "== tests: $$p"; ctest --preset $$p; \
	done

# The long reliability runs (see tests/reliability/run-stress.sh): about a
# quarter of an hour, ten minutes of it fuzzing.
stress: test-deps $(addprefix build-,$(TEST_PRESETS))
	tests/reliability/run-stress.sh

bench: deps build-linux
	build/linux/bench/keldarro_bench

demo: all
	@scripts/demo

plots: plot-deps build-linux
	scripts/make-plots.py

$(addprefix build-,$(TEST_PRESETS)): build-%:
	cmake --preset $* >/dev/null
	cmake --build --preset $*

deps:
	@scripts/install-deps build

test-deps:
	@scripts/install-deps test

plot-deps:
	@scripts/install-deps plots

clean:
	rm -rf build dist
