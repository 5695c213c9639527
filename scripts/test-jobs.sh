#!/usr/bin/env bash
# How many test files run at once (scripts/test.sh, scripts/stress-tests.sh):
# three for every two cores. A test spends about a fifth of its time waiting
# (for its display, for the program it started, for a peer tool), so one a
# core leaves the cores idle that long. Measured on two cores: the whole
# suite took 338 s two at a time, 289 s three at a time, every test as green.
cores=$(nproc)
echo $(( cores + (cores + 1) / 2 ))
