#!/usr/bin/env bash
# Builds the tests with AddressSanitizer + UndefinedBehaviorSanitizer (build-asan) and with
# ThreadSanitizer (build-tsan), and runs the processor, state and editor-with-audio tests in
# each: the in-process processor, saved-state and state-text suites, and every hosted suite
# (the VST3 bundle, built with the same sanitizer, loaded by the host program). The real-time
# allocation tests hook malloc and so run in the plain build only.
#   scripts/sanitize.sh [asan] [tsan]      (both when none is named)
# Any sanitizer report fails its test. Suppressions (tests/sanitizers/) name reports inside
# JUCE itself only.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
suppressions="$root/tests/sanitizers"

jobs=("$@")
[ ${#jobs[@]} -gt 0 ] || jobs=(asan tsan)

# The tests each job runs, one CTest name pattern a suite (or family of suites). Every one
# of them must select at least one test: a renamed suite fails the job instead of leaving it.
selectors=(
    '^LongBlocks\.' '^DirectPath\.' '^Dynamics\.' '^Modulation\.' '^EarlyReflections\.' '^Guard\.'
    '^InputStage\.' '^InputActivity\.' '^OutputStage\.' '^PositionOffsets\.' '^Preparation\.'
    '^ProcessorBasics\.' '^SpectralAnalysis\.' '^Tail\.' '^RatesAndBlockSizes/ChainRobustness\.'
    '^EachStage/ExtremeInput\.' '^ParameterFixture\.' '^SavedStateFixture\.' '^StateText\.' '^PaintingDisplayLock\.'
    '^HostedPlugin\.' 'Validation'
)
tests="$(IFS='|'; echo "${selectors[*]}")"

for job in "${jobs[@]}"; do
    case "$job" in
        asan) sanitize="address,undefined" ;;
        tsan) sanitize="thread" ;;
        *) echo "unknown sanitizer job: $job (asan or tsan)" >&2; exit 2 ;;
    esac

    dir="$root/build-$job"
    echo "=== $job: -fsanitize=$sanitize in $dir"
    # The test programs list their tests when CTest runs (not at link time), under the
    # sanitizer options below.
    KESTROVALE_BUILD_TARGETS="TestPrograms" "$root/scripts/build.sh" "$dir" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVALE_LOG_ASSERTIONS=ON -DKESTROVALE_SANITIZE="$sanitize" \
        -DKESTROVALE_BUILD_BENCHMARKS=OFF -DKESTROVALE_BUILD_TOOLS=OFF \
        -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST

    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
    export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$suppressions/ubsan.supp"
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions/tsan.supp"

    # shellcheck disable=SC2016
    (cd "$dir" && xvfb-run -a -s "-screen 0 1920x1200x24" bash -c '
        set -euo pipefail
        tests="$1"; shift
        for selector in "$@"; do
            if ctest -N -R "$selector" | grep -q "^Total Tests: 0$"; then
                echo "sanitizer job: no test matches $selector" >&2
                exit 1
            fi
        done
        ctest --output-on-failure --no-tests=error --parallel "$(nproc)" --timeout 900 -R "$tests"
    ' check-and-run "$tests" "${selectors[@]}")
done
