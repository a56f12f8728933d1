BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# ccache hashes paths relative to the clone, so every clone of the project (CI's too) shares one cache.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-standalone $(BUILD)

test: build
	@JOBS=$(JOBS) scripts/run-tests $(BUILD)

bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target bench_all
	@scripts/run-bench $(BUILD)

clean:
	rm -rf $(BUILD)
