#!/usr/bin/env bash
# `./vesk device ...` as a script calls it: on a copy of the entry script, with stand-ins for the
# tool, cmake and the package check that say when they run. Once the tool is built and nothing
# changed, a call runs the tool alone; after a change it builds, and the build's talk stays in its
# log, off what the command prints.
set -euo pipefail

vesk=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree" "$work/fakebin"
cd "$work/tree"
cp "$vesk" vesk
mkdir -p source build/release/tools/device
echo "int main() {}" > source/main.cpp
calls=$work/calls

cat > "$work/fakebin/dpkg-query" <<STUB
#!/bin/sh
echo dpkg-query >> "$calls"
echo "install ok installed"
STUB
cat > "$work/fakebin/cmake" <<STUB
#!/bin/sh
echo cmake >> "$calls"
echo "[1/2] Building CXX object tools/device/main.cpp.o"
echo "warning: build talk" >&2
if [ "\$1" = "-S" ]; then mkdir -p build/release && touch build/release/build.ninja; fi
STUB
cat > build/release/tools/device/vesk-device <<'STUB'
#!/bin/sh
echo "tool $*"
STUB
chmod +x "$work"/fakebin/* build/release/tools/device/vesk-device
export PATH="$work/fakebin:$PATH"

fail() { echo "FAIL: $*" >&2; exit 1; }

# First call: no stamp yet, so the package check and the build run, quietly.
out=$(./vesk device phone 2>"$work/err")
[ "$out" = "tool phone" ] || fail "first call printed '$out'"
[ ! -s "$work/err" ] || fail "first call talked on stderr: $(cat "$work/err")"
grep -q cmake "$calls" || fail "the first call did not build"
grep -q dpkg-query "$calls" || fail "the first call did not check the packages"

# Nothing changed: the tool runs alone.
: > "$calls"
out=$(./vesk device reg get HKCU Key Value 2>"$work/err")
[ "$out" = "tool reg get HKCU Key Value" ] || fail "second call printed '$out'"
[ ! -s "$work/err" ] || fail "second call talked on stderr"
[ ! -s "$calls" ] || fail "second call ran $(tr '\n' ' ' < "$calls")"

# A changed source: built again, still quietly.
touch -d "+1 second" source/main.cpp
out=$(./vesk device sound 2>"$work/err")
[ "$out" = "tool sound" ] || fail "call after a change printed '$out'"
[ ! -s "$work/err" ] || fail "call after a change talked on stderr"
grep -q cmake "$calls" || fail "a changed source was not built"
echo "ok"
