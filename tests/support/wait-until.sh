# Sourced by the session wrappers. wait_until WHAT PID LOG CHECK...: runs CHECK every 50 ms until it
# succeeds; when the server PID dies or 10 s pass, says WHAT did not start, shows LOG and exits 1.
wait_until() {
    what=$1 pid=$2 log=$3
    shift 3
    tries=0
    until "$@"; do
        tries=$((tries + 1))
        if [ "$tries" -gt 200 ] || ! kill -0 "$pid" 2>/dev/null; then
            echo "$what did not start" >&2
            cat "$log" >&2
            exit 1
        fi
        sleep 0.05
    done
}
