# Thin wrapper over CMake. `make run` builds and starts Tunewell; `make test`
# builds and runs every test (also under the sanitizers). Both install the
# Debian packages they need first.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# In the test command the project's warnings are errors.
TEST_FLAGS = -DTW_WERROR=ON $(CMAKE_FLAGS)

.PHONY: all deps build run test test-format test-plain test-asan test-tsan test-release deb bench clean

all: build

deps:
	@./scripts/deps.sh

build: deps
	cmake -S . -B build $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

run: build
	./scripts/run.sh

test: deps test-format test-plain test-asan test-tsan test-release

# A formatting difference from .clang-format fails the tests.
test-format:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

test-plain:
	cmake -S . -B build $(TEST_FLAGS)
	cmake --build build -j $(JOBS)
	cd build && ctest --output-on-failure -j $(JOBS)

test-asan:
	cmake -S . -B build-asan -DTW_SANITIZE=address -DTW_BUILD_BENCH=OFF $(TEST_FLAGS)
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# Qt itself is not built for ThreadSanitizer, so this build leaves it out and
# runs the tests of the toolkit-free layer and the program's logic.
test-tsan:
	cmake -S . -B build-tsan -DTW_SANITIZE=thread -DTW_WITH_QT=OFF -DTW_BUILD_BENCH=OFF $(TEST_FLAGS)
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --output-on-failure -j $(JOBS)

# A Release build with each compiler, to show that it compiles clean (the
# tests run in the builds above). g++ builds the program, its tools and the
# benchmarks; clang builds everything, so that the test code is seen by
# clang's warnings too.
test-release:
	cmake -S . -B build-release-gcc -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DTW_BUILD_TESTS=OFF $(TEST_FLAGS)
	cmake --build build-release-gcc -j $(JOBS)
	cmake -S . -B build-release-clang -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ $(TEST_FLAGS)
	cmake --build build-release-clang -j $(JOBS)

# The Debian package from a Release build: build-deb/tunewell_VERSION_ARCH.deb.
# It is built with Debian's hardening flags, as dpkg-buildflags gives them
# (stack protector, fortified string functions, read-only relocations bound
# at start).
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
deb: deps
	cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_TESTS=OFF \
	  -DTW_BUILD_BENCH=OFF \
	  -DCMAKE_C_FLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CFLAGS)" \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)" $(CMAKE_FLAGS)
	cmake --build build-deb -j $(JOBS)
	cd build-deb && cpack -G DEB

bench: build
	@for b in build/bench/*_bench; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf build build-asan build-tsan build-release-gcc build-release-clang build-deb
