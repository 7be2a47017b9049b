# The commands of the README: `make run`, `make test` and `make web`.
BUILD ?= build
WEB_BUILD ?= build-web
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# A new build folder uses Ninja: on 2 cores it keeps both busy where a Makefile build waits
# for each library before compiling what links it (cold on 2 cores, `make test`
# took 923 s instead of 1,064).
# A folder already configured keeps its generator.
export CMAKE_GENERATOR ?= Ninja
ifdef CI
# CI throws its build away after the tests: no debug information (a fifth less to compile for
# the largest files; the sanitized build keeps line tables for its reports), and the
# benchmarks only compiled (FINTIDE_BENCH).
CMAKE_FLAGS += -DFINTIDE_WERROR=ON -DFINTIDE_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG"
endif

.PHONY: run test setup build web clean

setup:
	@scripts/setup

build: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/src/fintide $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The game for the browser: build-web/web/ holds the page that `fintide-server --web-port`
# serves. Debian's emscripten looks for its Node modules where Debian installs them.
web:
	@scripts/setup web
	@scripts/setup_web $(WEB_BUILD)
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  $(CMAKE_FLAGS) >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)

clean:
	rm -rf $(BUILD) $(WEB_BUILD)
