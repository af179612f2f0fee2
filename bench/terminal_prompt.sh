#!/usr/bin/env bash
# The game in a terminal (a tmux pane of its own) at the first turn's prompt,
# the night clock running and nobody typing: the processor time the whole
# process takes and the bytes it writes to the terminal each second. Prints
# two rows of the bench table. Usage: bench/terminal_prompt.sh GAME [SECONDS]
# The kernel counts processor time in ticks of 10 ms: over a minute one tick
# is a thirtieth of the budget.
set -euo pipefail
game=$1
seconds=${2:-60}
socket=osbd-bench-$$
work=$(mktemp -d)
tmux=(tmux -u -L "$socket" -f /dev/null)
trap '"${tmux[@]}" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

"${tmux[@]}" new-session -d -x 80 -y 30 \
  "env TERM=tmux-256color COLORTERM=truecolor $game --terminal; sleep 600"
wait_for() {  # a text on the pane, up to 15 s
  for _ in $(seq 150); do
    "${tmux[@]}" capture-pane -p | grep -q "$1" && return 0
    sleep 0.1
  done
  echo "bench: the pane never showed \"$1\"" >&2
  return 1
}
# The introduction is the first text the game shows.
wait_for "[^[:space:]]"
pid=$(pgrep -P "$("${tmux[@]}" display-message -p '#{pane_pid}')" -x one-shot-before)
"${tmux[@]}" send-keys Space
wait_for "^>"

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
"${tmux[@]}" pipe-pane -O "cat > $work/output"
start=$(ticks)
sleep "$seconds"
end=$(ticks)
"${tmux[@]}" pipe-pane
bytes=$(stat -c %s "$work/output")

hertz=$(getconf CLK_TCK)
cpu=$(awk -v t=$((end - start)) -v hz="$hertz" -v s="$seconds" 'BEGIN {printf "%.2f", 100 * t / hz / s}')
verdict=$(awk -v c="$cpu" 'BEGIN {print (c <= 0.5) ? "met" : "MISSED"}')
echo "| process CPU in a terminal, prompt with the clock running, nobody typing, ${seconds} s | ${cpu} % | ≤ 0.5 % | ${verdict} |"
echo "| bytes written to the terminal there, per second | $((bytes / seconds)) B/s | (a few hundred) | figure |"
