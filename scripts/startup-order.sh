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
  QT_QPA_PLATFORM=offscreen LANG="${3:-de_DE.UTF-8}" LC_ALL="${3:-de_DE.UTF-8}" \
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
# A stored user: a first start makes the home, then the user's address is
# written into the defaults, as a login leaves it. In Germany (the start
# screen) and in a rules-only region (the rules home).
user_home() { # home locale
  QT_QPA_PLATFORM=offscreen LANG="$2" LC_ALL="$2" PINLORE_HOME="$1" PINLORE_WATCH_SOCKET="$1/watch.sock" \
    "$program" --quit-after-first-paint >/dev/null 2>&1
python3 - "$1/Library/Preferences/defaults.plist" <<'EOF'
import plistlib, sys
path = sys.argv[1]
with open(path, 'rb') as f:
    defaults = plistlib.load(f)
defaults['UserEmailId'] = 'order@example.org'
with open(path, 'wb') as f:
    plistlib.dump(defaults, f, fmt=plistlib.FMT_BINARY)
EOF
}
user_home "$work/user" de_DE.UTF-8
profile "$work/user" user
user_home "$work/rules" en_US.UTF-8
profile "$work/rules" rules en_US.UTF-8

nm --defined-only --print-size "$program" >"$work/symbols"
# callgrind numbers its parts: .1 is the first (up to the first paint).
python3 - "$work/symbols" "$work"/fresh.profile.1 "$work"/user.profile.1 "$work"/rules.profile.1 \
  -- "$work"/fresh.profile "$work"/user.profile "$work"/rules.profile "$work"/*.profile.[2-9]* >cmake/startup.order <<'EOF'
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

# Before the first paint first, then the rest of start-up.
order = []
listed = set()
for phase in phases:
    for name in functions_run(addresses(phase)):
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
