# shellcheck shell=bash
gate_any_path() {
    any_checkout
    echo "a checkout and build directory named with a space and an apostrophe: built, tested," \
        "nothing else touched"
}
