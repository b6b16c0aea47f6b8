# Day-to-day developer commands; ./run.sh and ./test.sh wrap `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all configure build run test screenshot clean

all: build

configure:
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/quillora

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

screenshot: build
	scripts/screenshot $(BUILD)/app/quillora docs

clean:
	rm -rf $(BUILD)
