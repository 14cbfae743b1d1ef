#!/usr/bin/env bash
# Smoke test of the standalone application, as a user would start it:
#
#     tests/standalone/smoke-test.sh <path to "Trevandine Standalone">
#
# Starts a private JACK server on its dummy driver, starts the application on it under the
# current X display (CI runs the tests inside xvfb-run), waits for the window
# "71QX Trevandine", plays a metronome into the application's inputs and records its
# outputs to check that audio runs through it, then asks it to quit (SIGINT, JUCE's own
# quit request on Linux) and checks that it ends cleanly: exit status 0, no leak report and
# no JUCE assertion on stderr. Every wait is bounded; every process started here is
# stopped on every way out.
set -euo pipefail

app="${1:?usage: smoke-test.sh <standalone program>}"
title="71QX Trevandine"            # window title and JACK client name: the product name
settings_name="$title.settings"    # JUCE's standalone settings file in ~/.config

fail() {
    echo "smoke test FAILED: $*" >&2
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "---- $(basename "$log")" >&2; tail -n 40 "$log" >&2; }
    done
    exit 1
}

# wait_for <seconds> <command...>: retries the command until it succeeds or time runs out.
wait_for() {
    local deadline=$((SECONDS + $1)); shift
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

alive() { kill -0 "$1" 2>/dev/null; }

for tool in jackd jack_lsp jack_connect jack_metro jack_rec xdotool python3 timeout; do
    command -v "$tool" >/dev/null || { echo "smoke test: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
[ -x "$app" ] || { echo "smoke test: no program at $app" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "smoke test: needs an X display (run under xvfb-run)" >&2; exit 1; }

work="$(mktemp -d)"
jackd_pid="" app_pid="" metro_pid=""

cleanup() {
    for pid in $metro_pid $app_pid $jackd_pid; do
        if alive "$pid"; then
            kill "$pid" 2>/dev/null || true
            for _ in $(seq 50); do alive "$pid" || break; sleep 0.1; done
            kill -9 "$pid" 2>/dev/null || true
        fi
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A server of our own, and a home of our own for the application's settings file.
export JACK_DEFAULT_SERVER="kestrovale-smoke-$$-$RANDOM"
export JACK_NO_AUDIO_RESERVATION=1
export HOME="$work/home"
mkdir -p "$HOME/.config"

# The device setup the application starts with: the JACK server's own ports at 48 kHz.
write_settings() {
    cat > "$HOME/.config/$settings_name" <<'SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000" audioDeviceBufferSize="512"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
SETTINGS
}

# has_ports <port...>: the server is up and has every one of these ports. (jack_lsp with
# a name succeeds whether or not the port exists, so its list is searched here.)
has_ports() {
    local ports port
    ports="$(jack_lsp)" || return 1
    for port in "$@"; do
        grep -qxF "$port" <<<"$ports" || return 1
    done
}

# The client timeout is generous: on a busy machine the server's default of half a second
# drops a client (the application's device scan among them) before it has answered.
jackd --name "$JACK_DEFAULT_SERVER" --no-realtime --timeout 10000 -d dummy -r 48000 -p 512 \
    >"$work/jackd.log" 2>&1 &
jackd_pid=$!
wait_for 15 has_ports system:capture_1 system:capture_2 system:playback_1 system:playback_2 \
    || fail "the JACK server did not start"

# stop_app: ends the application, politely first.
stop_app() {
    kill -INT "$app_pid" 2>/dev/null || true
    for _ in $(seq 50); do alive "$app_pid" || break; sleep 0.1; done
    kill -9 "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

# The application's device scan is a JACK client too: when the server drops it, JUCE
# finds no JACK device and the application runs without one. It is then started again.
app_ports=("$title:in_1" "$title:in_2" "$title:out_1" "$title:out_2")
for attempt in 1 2 3; do
    write_settings
    "$app" >"$work/app-stdout.log" 2>"$work/app-stderr.log" &
    app_pid=$!
    wait_for 60 xdotool search --onlyvisible --name "^$title\$" || fail "no window \"$title\" appeared"
    wait_for 20 has_ports "${app_ports[@]}" && break
    [ "$attempt" -lt 3 ] || fail "the application registered no JACK ports"
    echo "smoke test: no JACK ports on attempt $attempt, starting the application again"
    stop_app
done
alive "$app_pid" || fail "the application ended early"

# Audio through the application: a metronome into both inputs, two seconds of its outputs.
# Each JACK client below is retried: on a busy machine the server now and then fails to
# open a new client ("Cannot open client"), and a second attempt then succeeds.

# connected <source> <destination>: the server lists this connection.
connected() {
    jack_lsp -c "$2" | grep -qxF "   $1"
}
# connect <source> <destination>: connects, or finds it already made by an earlier try.
connect() {
    connected "$1" "$2" || { timeout 10 jack_connect "$1" "$2" && connected "$1" "$2"; }
}

for _ in 1 2 3; do
    jack_metro --name metro --bpm 240 --frequency 440 --amplitude 0.5 --duration 50 >"$work/metro.log" 2>&1 &
    metro_pid=$!
    wait_for 15 has_ports metro:240_bpm && break
    kill "$metro_pid" 2>/dev/null || true
    metro_pid=""
done
[ -n "$metro_pid" ] || fail "the metronome did not start"
for input in in_1 in_2; do
    wait_for 30 connect metro:240_bpm "$title:$input" || fail "cannot connect the metronome to $input"
done

recorded=""
for _ in 1 2 3; do
    rm -f "$work/output.wav"
    if timeout 30 jack_rec -f "$work/output.wav" -d 2 "$title:out_1" "$title:out_2" >"$work/rec.log" 2>&1; then
        recorded=1
        break
    fi
done
[ -n "$recorded" ] || fail "recording the application's output failed"

peak="$(python3 - "$work/output.wav" <<'PEAK'
import array, sys, wave
with wave.open(sys.argv[1]) as w:
    assert w.getsampwidth() == 2, "expected 16-bit samples"
    samples = array.array("h", w.readframes(w.getnframes()))
print(max((abs(s) for s in samples), default=0))
PEAK
)" || fail "cannot read the recording"
echo "smoke test: output peak $peak of 32767 over two seconds"
[ "$peak" -gt 300 ] || fail "the application's output stayed silent: its audio callbacks do not run"

alive "$app_pid" || fail "the application crashed while playing"

# Quit as JUCE does on an interrupt, and wait (bounded) for a clean end.
kill "$metro_pid" 2>/dev/null || true
kill -INT "$app_pid"
for _ in $(seq 150); do alive "$app_pid" || break; sleep 0.1; done
alive "$app_pid" && fail "the application did not quit within 15 seconds"

status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the application ended with status $status"

grep -q "Leaked objects detected" "$work/app-stderr.log" && fail "JUCE reported leaked objects"
grep -q "JUCE Assertion failure" "$work/app-stderr.log" && fail "JUCE assertions fired"

echo "smoke test passed: window \"$title\" shown, audio ran, clean exit"
