#!/usr/bin/env bash
# Writes cmake/startup.order: the functions of the pinlore program that run
# before its window is first painted, for the linker to lay out side by side.
#
# Why: every page of the program that start-up touches stays resident, and
# the kernel maps a touched page's neighbours with it. Left in link order,
# the few hundred kilobytes of start-up code lie scattered over the whole
# program and most of it ends up resident at the first paint. Laid out
# together they fill a few pages. The order is a layout hint only: a
# function it no longer names just lands in link order.
#
# Run it after start-up changed much, on a build made with the order
# (cmake/StartupOrder.cmake):
#   scripts/startup-order.sh [build]
# Needs valgrind (callgrind), nm and python3. It starts the app twice under
# callgrind on the offscreen platform, with a fresh home and with a stored
# user (about 20 s each; PINLORE_ORDER_SECONDS sets it).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
program="$build/Classes/pinlore"
[ -x "$program" ] || { echo "no program at $program: build first" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
[ -n "${PINLORE_ORDER_KEEP:-}" ] && trap - EXIT

# The app runs a few seconds under callgrind, then gets SIGTERM. What ran
# before the first paint was released (FirstPaint::release, the moment
# start-up's deferred work begins) goes into one part, the rest into another:
# which start-up work lands before the first paint depends on timing.
profile() { # home name [locale]
  env -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=offscreen LANG="${3:-de_DE.UTF-8}" LC_ALL="${3:-de_DE.UTF-8}" \
    PINLORE_HOME="$1" PINLORE_WATCH_SOCKET="$1/watch.sock" \
    timeout -s TERM "${PINLORE_ORDER_SECONDS:-20}" \
    valgrind --tool=callgrind --dump-instr=yes --compress-strings=no --compress-pos=no \
      --dump-before='FirstPaint::release*' --callgrind-out-file="$work/$2.profile" \
      "$program" >/dev/null 2>"$work/$2.log" || true
  [ -s "$work/$2.profile.1" ] && [ -s "$work/$2.profile" ] \
    || { echo "no profile of the app's start ($2):" >&2; tail -5 "$work/$2.log" >&2; exit 1; }
}

mkdir -p "$work/fresh" "$work/user" "$work/rules"
profile "$work/fresh" fresh
# A returning golfer's home, as bench/bench_startup.cpp makes it: a first
# start makes the home; a login leaves the user's address in the defaults
# and the backend's session in the keychain's file; one full launch (until
# the rule pictures are unpacked and the rule stores indexed) follows. In
# Germany (the start screen) and in a rules-only region (the rules home).
user_home() { # home locale
  QT_QPA_PLATFORM=offscreen LANG="$2" LC_ALL="$2" PINLORE_HOME="$1" PINLORE_WATCH_SOCKET="$1/watch.sock" \
    "$program" --quit-after-first-paint >/dev/null 2>&1
python3 - "$1" <<'EOF'
import json, os, plistlib, sys
home = sys.argv[1]
path = home + '/Library/Preferences/defaults.plist'
with open(path, 'rb') as f:
    defaults = plistlib.load(f)
defaults['UserEmailId'] = 'order@example.org'
with open(path, 'wb') as f:
    plistlib.dump(defaults, f, fmt=plistlib.FMT_BINARY)
session = json.dumps({'objectId': 'oRdErUs3r1', 'username': 'order@example.org',
                      'sessionToken': 'r:0123456789abcdef0123456789abcdef'}, separators=(',', ':'))
application = os.environ.get('PINLORE_BACKEND_APPLICATION_ID', 'PLACEHOLDER_APPLICATION_ID')
keychain = home + '/Library/keychain.json'
with open(os.open(keychain, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), 'w') as f:
    json.dump({'ParseSession': {application: session}}, f, separators=(',', ':'))
EOF
  env -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=offscreen LANG="$2" LC_ALL="$2" PINLORE_HOME="$1" \
    PINLORE_WATCH_SOCKET="$1/watch.sock" "$program" >/dev/null 2>&1 &
  local app=$! waited=0
  until launch_ended "$1"; do
    waited=$((waited + 1))
    [ "$waited" -lt 900 ] || { echo "the full launch in $1 did not end" >&2; kill "$app"; exit 1; }
    sleep 0.2
  done
  kill -TERM "$app"
  wait "$app" || true
}
# The rule pictures unpacked and every rule store indexed.
launch_ended() { # home
  local store index
  [ -e "$1/Library/Caches/Pictures/.retina_images.complete" ] || return 1
  [ -e "$1/Library/Caches/Pictures/.normal_images.complete" ] || return 1
  ls "$1"/Documents/*.sqlite >/dev/null 2>&1 || return 1
  for store in "$1"/Documents/*.sqlite; do
    index=$(ls "$1/Library/Caches/RuleSearch/$(basename "$store")"-*.sqlite 2>/dev/null | head -n1)
    [ -n "$index" ] || return 1
  done
}
user_home "$work/user" de_DE.UTF-8
profile "$work/user" user
user_home "$work/rules" en_US.UTF-8
profile "$work/rules" rules en_US.UTF-8

nm --defined-only --print-size "$program" >"$work/symbols"
# Later parts, where start-up released its work more than once; often none.
shopt -s nullglob
later=("$work"/*.profile.[2-9]*)
shopt -u nullglob
# callgrind numbers its parts: .1 is the first (up to the first paint).
python3 - "$work/symbols" "$work"/fresh.profile.1 "$work"/user.profile.1 "$work"/rules.profile.1 \
  -- "$work"/fresh.profile "$work"/user.profile "$work"/rules.profile "${later[@]}" >cmake/startup.order <<'EOF'
import bisect, sys
symbols = sys.argv[1]
separator = sys.argv.index('--')
phases = [sys.argv[2:separator], sys.argv[separator + 1:]]

# Instruction addresses callgrind saw run in the program.
def addresses(profiles):
    seen = set()
    for name in profiles:
        in_program = False
        with open(name) as f:
            for line in f:
                if line.startswith('ob='):
                    in_program = line[3:].strip().endswith('/Classes/pinlore')
                elif in_program and line.startswith('0x'):
                    seen.add(int(line.split()[0], 16))
    return seen

functions = []
with open(symbols) as f:
    for line in f:
        parts = line.split()
        if len(parts) == 4 and parts[2] in 'tTWw':
            functions.append((int(parts[0], 16), int(parts[1], 16), parts[3]))
functions.sort()
starts = [start for start, _, _ in functions]
names = {name for _, _, name in functions}

# Every name at an address: a section is named after one of them (D2, not
# its alias D1; the function, not its .localalias).
names_at = {}
for start, _, name in functions:
    if name.endswith('.localalias'):
        name = name[:-len('.localalias')]
    names_at.setdefault(start, []).append(name)

def functions_run(seen):
    ran = set()
    for address in seen:
        i = bisect.bisect_right(starts, address) - 1
        if i >= 0 and address < functions[i][0] + functions[i][1]:
            ran.add(functions[i][0])
    return [name for start in sorted(ran) for name in names_at[start]]

# Before the first paint first, then the rest of start-up. Before the
# paint, the code every start profiled runs comes first, then the code of
# fewer and fewer of them, each start's own last: a start touches one block
# of pages, not pages it shares with code only the other starts run.
first_paint = [functions_run(addresses([profile])) for profile in phases[0]]
ran_in = [set(ran) for ran in first_paint]
def starts_running(name):
    return tuple(i for i, ran in enumerate(ran_in) if name in ran)
order = []
listed = set()
for ran in first_paint:
    for name in ran:
        if name not in listed:
            listed.add(name)
            order.append(name)
# Stable: within a group the functions keep their place in the program.
order.sort(key=lambda name: (-len(starts_running(name)), starts_running(name)))
for name in functions_run(addresses(phases[1])):
    if name not in listed:
        listed.add(name)
        order.append(name)

print('# Generated by scripts/startup-order.sh: input sections of the code that')
print('# runs at start (before the first paint first), laid out together by the linker.')
for name in order:
    # A function's section as -ffunction-sections names it: plain, or
    # placed by the compiler among start-up, rarely run or hot code.
    if name.endswith('.cold'):
        print('.text.unlikely.' + name[:-5])
        continue
    for prefix in ('.text.', '.text.startup.', '.text.hot.'):
        print(prefix + name)
    # Wholly among the rarely run; a split function's cold part only when
    # it ran itself.
    if name + '.cold' not in names:
        print('.text.unlikely.' + name)
EOF
echo "cmake/startup.order: $(grep -vc '^#' cmake/startup.order) sections" >&2
