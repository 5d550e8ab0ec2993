# shellcheck shell=bash
gate_sanitize() { workflow sanitize || die "the sanitize workflow failed"; }
