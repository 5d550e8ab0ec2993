#!/usr/bin/env bash
# Stands in for a test that cannot run here, and says why: it reports itself skipped.
# Usage: skip_test.sh REASON
echo "SKIP: $1"
exit 77
