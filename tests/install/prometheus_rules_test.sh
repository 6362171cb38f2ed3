#!/usr/bin/env bash
# prometheus_rules_test.sh SOURCE_DIR [PROMTOOL]: the README's alerting rules are ones
# Prometheus loads (`promtool check rules`), and they fire when, and only when, they say
# (`promtool test rules` on series of levels and timestamps). Exit 77 without promtool.
set -euo pipefail
source_dir=$1
# An empty argument does not reach the script: no promtool found is no second argument.
promtool=${2:-}
source "$(dirname "$0")/program_texts.sh"
[[ -n $promtool && -x $promtool ]] || { echo "SKIP: promtool not found (make test-deps extracts it)"; exit 77; }

verdict=$("$promtool" check rules "$source_dir/docs/heatstrip.rules.yml" 2>&1) ||
  fail "promtool check rules: $verdict"
# Rule files are named relative to the test file.
verdict=$(cd "$source_dir/tests/fixtures/prometheus" && "$promtool" test rules heatstrip.rules.test.yml 2>&1) ||
  fail "promtool test rules: $verdict"
finish
