#!/usr/bin/env bash
# Runs the built program in a real X window on a virtual display: types a
# word into the input box, adds it with Enter, sees the title take the
# unsaved mark, then leaves through the File menu and answers No to the save
# prompt, and expects exit status 0. Then starts it again on a small UTF-8
# list.txt, searches with F5 (which must leave the list unmarked), opens the
# save dialog with Ctrl+Shift+S and closes it with Esc, adds a word and
# leaves with Ctrl+Q and No, again expecting status 0; last, starts it on a
# file named on the command line and sees it in the title. Everything it starts
# is ended on every way out, and every wait is bounded.
#
# Usage: real_window_test.sh PROGRAM
set -uo pipefail

program=${1:?usage: real_window_test.sh PROGRAM}
readonly title='コトツナ'
readonly word='しりとり'

export LC_ALL=C.UTF-8
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

work=$(mktemp -d "${TMPDIR:-/tmp}/kototsuna-smoke-XXXXXX")
# The user's own folders stay untouched; what the program keeps goes here.
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
xvfb_pid='' wm_pid='' app_pid=''

cleanup() {
  local pid
  for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
    [[ -n $pid ]] && kill "$pid" 2>/dev/null
  done
  for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
    [[ -n $pid ]] && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  echo "FAIL: $*" >&2
  if [[ -n ${DISPLAY:-} ]]; then
    local shown
    for shown in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
      echo "window on screen: $(xdotool getwindowname "$shown" 2>/dev/null)" >&2
    done
  fi
  local log
  for log in app wm xvfb; do
    if [[ -s $work/$log.log ]]; then
      echo "--- $log output ---" >&2
      cat "$work/$log.log" >&2
    fi
  done
  exit 1
}

# Every wait also ends at this point, so the whole test stays within 55 s.
readonly deadline=$((SECONDS + 55))

# poll_until SECONDS COMMAND...: retries COMMAND every 0.1 s until it
# succeeds (status 0), for at most SECONDS (status 1).
poll_until() {
  local tries=$(($1 * 10))
  shift
  while ((tries-- > 0 && SECONDS < deadline)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# wait_for SECONDS WHAT COMMAND...: as poll_until, failing the test on time-out.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  poll_until "$seconds" "$@" || fail "timed out after ${seconds}s waiting for $what"
}

for tool in Xvfb matchbox-window-manager xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps installs it)"
done

# A fresh folder with only the program in it, so no list.txt is read.
cp "$program" "$work/kototsuna" || fail "cannot copy $program"

# The virtual display, on the first free number; Xvfb writes that number to
# the descriptor once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 15 "the virtual display" grep -q '[0-9]' "$work/display"
export DISPLAY=":$(tr -dc '0-9' <"$work/display")"

# Keys reach a Qt window only while a window manager gives it the focus.
# The desktop count is there once the manager has taken over the screen.
start_window_manager() {
  matchbox-window-manager -use_titlebar no -use_cursor no 2>>"$work/wm.log" &
  wm_pid=$!
}
start_window_manager
# A manager that could not reach the display yet (it happens on a loaded
# machine, though the display said it was ready) is started again.
desktop_managed() {
  xdotool get_num_desktops >/dev/null 2>&1 && return 0
  kill -0 "$wm_pid" 2>/dev/null || start_window_manager
  return 1
}
wait_for 15 "the window manager" desktop_managed


find_window() {
  window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
  [[ -n $window ]]
}
main_window_named() {
  [[ $(xdotool getwindowname "$main_window" 2>/dev/null) == "$1" ]]
}
# True while the program shows more than its main window: an open menu.
menu_open() {
  (($(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l) > 1))
}
program_gone() {
  ! kill -0 "$app_pid" 2>/dev/null
}

# Keys go to the active window: wait until the window manager has made it
# so, asking again in case it came up after the window was mapped.
window_active() {
  [[ $(xdotool getactivewindow 2>/dev/null) == "$main_window" ]] && return 0
  xdotool windowactivate "$main_window" >/dev/null 2>&1
  return 1
}

# Starts the program in the work folder with ARGUMENTS and waits for its
# active window, titled TITLE: start_program TITLE [ARGUMENTS...]
start_program() {
  local expected=$1
  shift
  (cd "$work" && exec ./kototsuna "$@") </dev/null >"$work/app.log" 2>&1 &
  app_pid=$!
  window=''
  wait_for 20 "a window titled $expected" find_window "$expected"
  main_window=$window
  wait_for 10 "the window to become active" window_active
}

# The input box has the focus at start. xdotool types a kana by binding
# it to a spare key for a moment; a program that reads the key after the
# binding is gone sees another character, and the word is refused. So a
# refused word is typed again over whatever the box holds.
add_word() {
  local attempt
  for attempt in 1 2 3; do
    xdotool key ctrl+a
    xdotool type --delay 100 "$word"
    xdotool key Return
    poll_until 5 main_window_named "$title *" && return 0
    echo "attempt $attempt: the title stayed \"$(xdotool getwindowname "$main_window")\"" >&2
  done
  fail "the title never became \"$title *\""
}

# Waits for the program to end and expects status 0.
expect_clean_exit() {
  wait_for 10 "the program to exit" program_gone
  wait "$app_pid"
  local status=$?
  app_pid=''
  ((status == 0)) || fail "the program exited with status $status"
}

start_program "$title"
add_word

# File menu, up from its first item to its last, the exit item.
xdotool key alt+f
wait_for 10 "the File menu" menu_open
sleep 0.3  # the menu takes the keyboard just after it shows
xdotool key Up
sleep 0.1
xdotool key Return
window=''
wait_for 10 "the save prompt" find_window '確認'
# A message box takes a button's underlined letter without Alt.
xdotool key n

expect_clean_exit

# The second run, on a list the search finds a chain in.
printf 'りす\nすずめ\nめだか\nかめ\n' >"$work/list.txt"
start_program "$title"
xdotool key F5
sleep 1
main_window_named "$title" || fail "after F5 the title is \"$(xdotool getwindowname "$main_window")\""
kill -0 "$app_pid" 2>/dev/null || fail "the program ended after F5"

readonly save_title='【Save】 単語リスト をファイルに保存します'
xdotool key ctrl+shift+s
window=''
wait_for 10 "the save dialog" find_window "$save_title"
xdotool key Escape
save_dialog_gone() {
  ! find_window "$save_title"
}
wait_for 10 "the save dialog to close" save_dialog_gone
wait_for 10 "the window to become active again" window_active

add_word
xdotool key ctrl+q
window=''
wait_for 10 "the save prompt after Ctrl+Q" find_window '確認'
xdotool key n
expect_clean_exit

# The third run opens the file named on the command line instead of list.txt
# and, with nothing changed, leaves at once on Ctrl+Q.
printf 'かめ\nめだか\n' >"$work/named.txt"
start_program "$title　- named.txt" named.txt
xdotool key ctrl+q
expect_clean_exit
grep -qx "$work/named.txt" "$XDG_STATE_HOME/kototsuna/recent-files" ||
  fail "named.txt is not among the recent files"
# The save dialog was shown, yet Qt kept no state of it in the user's folder.
[[ ! -e $XDG_CONFIG_HOME/QtProject.conf ]] || fail "Qt wrote $XDG_CONFIG_HOME/QtProject.conf"
echo "PASS: added $word through the keyboard, closed with No; searched with F5, opened and closed the save dialog by keys, left with Ctrl+Q; opened a file named on the command line and remembered it; no QtProject.conf; exit status 0 every time"
