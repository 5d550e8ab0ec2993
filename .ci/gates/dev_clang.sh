# shellcheck shell=bash
gate_dev_clang() {
    needs clang++ clang
    workflow dev-clang || die "the dev-clang workflow failed"
}
