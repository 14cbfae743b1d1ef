#!/usr/bin/env bash
# The suites whose checks meet the wall clock, run three times: at normal speed, then with
# the clock running 200 and 1000 times faster than the program (libfaketime), as it does on
# a machine that much slower. Every run must pass: no check may depend on how long the
# steps between its clock readings took.
#
#     tests/clock/clock-speed-test.sh <path to the Tests program>
#
# The suites: the input activity (its fade counts wall-clock time since the last signal)
# and preparation, which starts that clock; the editor's periodic update and painting,
# which scale what they show by the activity (painting also holds the display lock for a
# while on another thread); the pointer tests, whose events carry the time they were made;
# the undo history at a person's pace, whose gaps between actions and apvts's write-back
# timer run on that clock.
set -euo pipefail

tests="${1:?usage: clock-speed-test.sh <Tests program>}"
suites="InputStage.*:InputActivity.*:Preparation.*:PeriodicUpdateTest.*:Painting*.*:PointerTest.*:UndoAtAPersonsPace.*"
speedups=(200 1000)

[ -x "$tests" ] || { echo "clock-speed test: no program at $tests" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "clock-speed test: needs an X display (run under xvfb-run)" >&2; exit 1; }

# The thread-safe variant: the test programs read the clock from more than one thread.
library="$(dpkg-query -L libfaketime 2>/dev/null | grep '/libfaketimeMT\.so\.1$' || true)"
[ -r "$library" ] || { echo "clock-speed test: libfaketimeMT.so.1 is missing (scripts/setup.sh installs faketime)" >&2; exit 1; }

# Every speed runs, so that a failure shows at which speeds it happens.
status=0

echo "=== clock at normal speed"
"$tests" --gtest_filter="$suites" --gtest_brief=1 || status=1

for speedup in "${speedups[@]}"; do
    echo "=== clock ${speedup} times faster"
    # "+0": start from the real time, then run faster; DONT_RESET: any process the program
    # starts goes on with the same clock instead of starting again from the real time.
    LD_PRELOAD="$library${LD_PRELOAD:+:$LD_PRELOAD}" FAKETIME="+0 x$speedup" FAKETIME_DONT_RESET=1 \
        "$tests" --gtest_filter="$suites" --gtest_brief=1 || status=1
done

exit "$status"
