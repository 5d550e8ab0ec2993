# shellcheck shell=bash
gate_dev_clang() {
    require_tool clang++
    workflow dev-clang || die "the dev-clang workflow failed"
}
