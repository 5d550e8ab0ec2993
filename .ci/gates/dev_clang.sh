# shellcheck shell=bash
gate_dev_clang() { workflow dev-clang || die "the dev-clang workflow failed"; }
