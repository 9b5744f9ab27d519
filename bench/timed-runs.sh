# Shared by the comparison scripts (sourced, not run): their checks, their
# scratch folder, their timed runs and their medians.

# Exits with the command that installs them when a program is missing:
#   needs_programs "gegl imagemagick" gegl convert
needs_programs() {
    local packages="$1"
    shift
    for program in "$@"; do
        if ! command -v "$program" >/dev/null; then
            echo "$(basename "$0") needs $program: apt-get install $packages" >&2
            exit 1
        fi
    done
}

# Moves into a new scratch folder, removed when the script ends.
enter_scratch_folder() {
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    cd "$work"
}

# Runs a command under /usr/bin/time as run number $run of its name, prints
# its wall time, CPU time (user + system) and peak memory with the load, and
# keeps the wall time in walls[name]:
#   timed_run NAME COMMAND [ARGUMENT]...
declare -A walls
timed_run() {
    local name="$1"
    shift
    # The wall time from the clock in nanoseconds: /usr/bin/time's steps of
    # 10 ms are 5 % of a run of 0.2 s.
    local start end
    start="$(date +%s%N)"
    /usr/bin/time -f "%U %S %M" -o time.txt "$@" 2>/dev/null
    end="$(date +%s%N)"
    read -r user system memory < time.txt
    local wall
    wall="$(awk -v ns="$((end - start))" 'BEGIN { printf "%.3f", ns / 1e9 }')"
    walls[$name]+="$wall "
    awk -v name="$name" -v run="$run" -v wall="$wall" \
        -v user="$user" -v kernel="$system" -v memory="$memory" \
        -v load="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
            printf "%-13s run %d: %7.3f s wall, %6.2f s CPU, %7.1f MiB peak (load %s)\n",
                name, run, wall, user + kernel, memory / 1024, load }'
}

# Prints the median wall time of each name and keeps it in medians[name].
declare -A medians
print_medians() {
    for name in "$@"; do
        medians[$name]="$(tr ' ' '\n' <<<"${walls[$name]}" | grep . | sort -g \
            | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}')"
        printf '%-13s median wall %7.3f s\n' "$name" "${medians[$name]}"
    done
}
