#!/usr/bin/env bash
# Sorts report fixtures with scripts/tsan-reports.awk and checks each verdict and the
# frame that decided it. The fixtures name the source tree as @ROOT@; the sort runs as
# scripts/tsan runs it, with relative paths taken from the build folder.
set -u
here=$(cd "$(dirname "$0")" && pwd)
awk_file=$here/../tsan-reports.awk
root=/tmp/quorel-tree/
build=${root}build-tsan/
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# fixture | verdict | the decided frame starts with
cases=(
  "ours-at-top|ours|qrex::CScheduleRun::SetState(int)"
  "ours-under-libstdcxx-both|ours|qrex::CScheduleRun::SetLogLine("
  "ours-under-libstdcxx-one-side|rest|std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >::_M_assign("
  "ours-under-web-engine-one-side|rest|<null> <null> (libQt6WebEngineCore.so.6+0x5e1a2b0)"
  "none-of-ours|rest|<null> <null> (libEGL_mesa.so.0+0x1f2a0)"
)

sort_reports() {
  awk -v root="$root" -v build="$build" -f "$awk_file" "$@"
}

passed=0
failed=0
files=()
for row in "${cases[@]}"; do
  IFS='|' read -r name verdict frame <<<"$row"
  fixture=$work/$name.txt
  sed "s|@ROOT@|${root%/}|g" "$here/tsan-reports/$name.txt" >"$fixture"
  files+=("$fixture")
  out=$(sort_reports "$fixture")
  line=$(head -n 1 <<<"$out")
  got_verdict=${line%%$'\t'*}
  got_frame=${line#*$'\t'}
  if [ "$got_verdict" = "$verdict" ] && [ "${got_frame#"$frame"}" != "$got_frame" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL $name: expected $verdict at '$frame', got: $line"
  fi
done

# All of them in one run: one line each and the totals.
expected_ours=$(printf '%s\n' "${cases[@]}" | grep -c '|ours|')
expected_rest=$((${#cases[@]} - expected_ours))
total=$(sort_reports "${files[@]}" | grep '^total')
if [ "$total" = "$(printf 'total\t%d\t%d' "$expected_ours" "$expected_rest")" ]; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "FAIL totals: expected $expected_ours ours and $expected_rest rest, got: $total"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
