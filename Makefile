# Rackward's everyday commands. `make run` and `make test` install what is missing first.
PRESET ?= dev
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all bootstrap build build-benchmarks release run test test-unit test-ui test-e2e format lint bench fuzz clean install uninstall package mutation

all: build

bootstrap:
	@scripts/bootstrap

build: bootstrap
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)

release:
	@$(MAKE) --no-print-directory build PRESET=release

run: release
	@scripts/run_app build/release/rackward build/release/rackward-maker-site tools/cloud/stand-in

# The optimised build into PREFIX; DESTDIR, when given, is put before every installed path.
install: release
	@cmake --install build/release --prefix $(PREFIX)

# Removes what the last `make install` wrote (with the same DESTDIR).
uninstall:
	@cmake -DMANIFEST=build/release/install_manifest.txt -P cmake/uninstall.cmake

# The Debian package of the optimised build, in build/release.
package: release
	@cd build/release && cpack -G DEB

test-ui: bootstrap
	@cd ui && npx vitest run

# Every test but the end-to-end ones, which need a virtual display and run one window at a time.
test-unit: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) -LE e2e

test: build test-ui test-unit test-e2e build-benchmarks

# The benchmarks are not run by the tests, only built, so that they cannot fall behind the code.
build-benchmarks: build
	@cmake --build --preset $(PRESET) -j $(JOBS) --target benchmarks

# Only the end-to-end tests of the real window (a virtual display and WebKitWebDriver).
test-e2e: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -L e2e

format: bootstrap
	@find src tests tools bench -name '*.cpp' -o -name '*.hpp' | xargs clang-format -i
	@cd ui && npx biome format --write .
	@for folder in tools/cloud tests/cloud tests/e2e bench scripts; do (cd $$folder && $(CURDIR)/ui/node_modules/.bin/biome format --write .); done

lint: bootstrap
	@cd ui && npx biome check .
	@for folder in tools/cloud tests/cloud tests/e2e bench scripts; do (cd $$folder && $(CURDIR)/ui/node_modules/.bin/biome check .) || exit 1; done
	@find src tests tools bench -name '*.cpp' -o -name '*.hpp' | xargs clang-format --dry-run --Werror
	@node scripts/check_include_layers.mjs
	@node --test --test-reporter=dot scripts/check_include_layers.test.mjs

# Mutation testing (StrykerJS) of the cloud port and the sync's store actions, against their tests;
# prints the mutation score and fails below 85 %. Slow, so it is no part of `make test`.
mutation: bootstrap
	@cd ui && npx stryker run

bench: bootstrap
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target benchmarks
	@scripts/run_benchmarks build/release

# The fuzz targets, built with clang, libFuzzer, AddressSanitizer and UBSan in their own folder,
# each run for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz: bootstrap
	@cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DRACKWARD_SANITIZE=ON \
		-DRACKWARD_FUZZ=ON -DRACKWARD_BUILD_TESTS=OFF >/dev/null
	@cmake --build build/fuzz --target fuzz_targets -j $(JOBS)
	@scripts/run_fuzzers build/fuzz/fuzzers build/fuzz/work $(FUZZ_SECONDS)

clean:
	@rm -rf build ui/dist
