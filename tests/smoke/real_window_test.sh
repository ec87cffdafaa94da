#!/usr/bin/env bash
# Runs the built program in a real X window on a virtual display: types a
# word into the input box, adds it with Enter, sees the title take the
# unsaved mark, then leaves through the File menu and answers No to the save
# prompt, and expects exit status 0. Then starts it again on a small UTF-8
# list.txt, searches with F5 (which must leave the list unmarked), opens
# the chart's window with F7 and leaves it open, opens the save dialog with
# Ctrl+Shift+S and closes it with Esc, adds a word and leaves with Ctrl+Q
# and No, again expecting status 0; then starts it on a
# file named on the command line and sees it in the title. Last, drags word
# lists from another program's window with the mouse and drops them on the
# window: a UTF-8 list on an unchanged list opens at once, a Shift-JIS list on
# a changed one opens once the save prompt is answered No. Everything it starts
# is ended on every way out, and every wait is bounded.
#
# Usage: real_window_test.sh PROGRAM DRAG_SOURCE
# DRAG_SOURCE is kototsuna_drag_source, built with the tests.
set -uo pipefail

program=${1:?usage: real_window_test.sh PROGRAM DRAG_SOURCE}
drag_source=${2:?usage: real_window_test.sh PROGRAM DRAG_SOURCE}
readonly title='コトツナ'
readonly word='しりとり'
readonly chart_title='連鎖数のグラフ'

export LC_ALL=C.UTF-8
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

work=$(mktemp -d "${TMPDIR:-/tmp}/kototsuna-smoke-XXXXXX")
# The user's own folders stay untouched; what the program keeps goes here.
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
xvfb_pid='' wm_pid='' app_pid='' drag_pid=''

cleanup() {
  local pid
  for pid in "$drag_pid" "$app_pid" "$wm_pid" "$xvfb_pid"; do
    [[ -n $pid ]] && kill "$pid" 2>/dev/null
  done
  for pid in "$drag_pid" "$app_pid" "$wm_pid" "$xvfb_pid"; do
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
  for log in app drag wm xvfb; do
    if [[ -s $work/$log.log ]]; then
      echo "--- $log output ---" >&2
      cat "$work/$log.log" >&2
    fi
  done
  exit 1
}

# Every wait also ends at this point, so the whole test stays within 85 s.
readonly deadline=$((SECONDS + 85))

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

for tool in Xvfb matchbox-window-manager xdotool iconv; do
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
# window_active [WINDOW], the main window unless told.
window_active() {
  local wanted=${1:-$main_window}
  [[ $(xdotool getactivewindow 2>/dev/null) == "$wanted" ]] && return 0
  xdotool windowactivate "$wanted" >/dev/null 2>&1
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
# add_word TITLE: the title before the word, which then takes the mark.
add_word() {
  local marked="$1 *" attempt
  for attempt in 1 2 3; do
    xdotool key ctrl+a
    xdotool type --delay 100 "$word"
    xdotool key Return
    poll_until 5 main_window_named "$marked" && return 0
    echo "attempt $attempt: the title stayed \"$(xdotool getwindowname "$main_window")\"" >&2
  done
  fail "the title never became \"$marked\""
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
add_word "$title"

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
# F7 opens the chart of that search in a window of its own, which stays
# open beside the main window until the program ends.
xdotool key F7
window=''
wait_for 10 "the chart window" find_window "$chart_title"
chart_window=$window
wait_for 10 "the window to become active after the chart" window_active
xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -qx "$chart_window" ||
  fail "the chart window is not the program's"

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

add_word "$title"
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
# The fourth run takes word lists dropped on the window by the mouse from
# the drag source, another program's window that stays over the top left
# corner. What it prints says how the drag goes.
readonly source_title='kototsuna drag source'
source_said() {
  grep -qx "$1" "$work/drag.log"
}
# The last answer of the window under the pointer, taken or refused.
drop_accepted() {
  [[ $(grep -E -x 'accepted|refused' "$work/drag.log" | tail -n 1) == accepted ]] && return 0
  # The window answers the pointer's moves: one more, in case it missed one.
  xdotool mousemove_relative -- "$nudge" 0
  nudge=$((-nudge))
  return 1
}
drag_ended() {
  grep -q '^ended ' "$work/drag.log"
}
# The press must land on the source, not on a window raised over it since.
pointer_on_source() {
  local X Y SCREEN WINDOW=''
  xdotool mousemove --window "$source_window" 40 40
  eval "$(xdotool getmouselocation --shell 2>/dev/null)"
  [[ $WINDOW == "$source_window" ]] && return 0
  xdotool windowraise "$source_window" 2>/dev/null
  return 1
}
# Moves the pointer in ten steps to X,Y on the screen, as a hand would: the
# drag looks for the window under the pointer at each step.
glide_to() {
  local to_x=$1 to_y=$2 X Y SCREEN WINDOW step
  eval "$(xdotool getmouselocation --shell)"
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((X + (to_x - X) * step / 10)) $((Y + (to_y - Y) * step / 10))
    sleep 0.05
  done
}

# drag_file FILE AT_X AT_Y: drags FILE from the source and drops it at
# AT_X,AT_Y in the main window. The source keeps running: the window reads
# the file's address from it after the drop.
drag_file() {
  local file=$1 at_x=$2 at_y=$3
  "$drag_source" "$file" </dev/null >"$work/drag.log" 2>&1 &
  drag_pid=$!
  window=''
  wait_for 20 "the drag source's window" find_window "$source_title"
  source_window=$window
  wait_for 10 "the pointer on the drag source" pointer_on_source
  xdotool mousedown 1
  # Further than the distance at which a press becomes a drag.
  local step
  for step in 1 2 3 4; do
    xdotool mousemove_relative 4 4
    sleep 0.05
  done
  wait_for 10 "the drag to start" source_said started
  # All that the geometry sets, so that the caller's names stay as they were.
  # shellcheck disable=SC2034
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$main_window")"
  glide_to $((X + at_x)) $((Y + at_y))
  nudge=1
  wait_for 10 "the window to take the dragged file" drop_accepted
  xdotool mouseup 1
  wait_for 10 "the drag to end" drag_ended
  source_said 'ended copy' || fail "the drag ended as \"$(grep '^ended ' "$work/drag.log")\""
}
# Ends the drag source once the window has what it dropped.
end_drag_source() {
  kill "$drag_pid" 2>/dev/null
  wait "$drag_pid" 2>/dev/null
  drag_pid=''
}

readonly utf8_list="$work/どうぶつ リスト.txt" sjis_list="$work/さかな.txt"
printf 'りす\nすずめ\nめだか\nかめ\n' >"$utf8_list"
printf 'いわし\nしらす\nすずき\nきんめだい\n' | iconv -f UTF-8 -t SHIFT_JIS >"$sjis_list" ||
  fail "iconv cannot write Shift-JIS"
start_program "$title"
eval "$(xdotool getwindowgeometry --shell "$main_window" | grep -E '^(WIDTH|HEIGHT)=')"

# Unchanged: dropped on the results, the list opens with no question.
drag_file "$utf8_list" $((WIDTH / 2)) $((HEIGHT / 2))
wait_for 10 "the dropped UTF-8 list in the title" main_window_named "$title　- どうぶつ リスト.txt"
end_drag_source

# Changed: dropped on the word list at the left, the save prompt comes
# first, and after No the Shift-JIS list opens unchanged.
wait_for 10 "the window to become active after the drop" window_active
add_word "$title　- どうぶつ リスト.txt"
drag_file "$sjis_list" $((WIDTH / 16)) $((HEIGHT / 2))
window=''
wait_for 10 "the save prompt after the drop" find_window '確認'
wait_for 10 "the save prompt to become active" window_active "$window"
xdotool key n
wait_for 10 "the dropped Shift-JIS list in the title" main_window_named "$title　- さかな.txt"
end_drag_source
# Nothing changed since the list opened, so Ctrl+Q asks nothing.
wait_for 10 "the window to become active after the prompt" window_active
xdotool key ctrl+q
expect_clean_exit
for dropped in "$utf8_list" "$sjis_list"; do
  grep -qxF "$dropped" "$XDG_STATE_HOME/kototsuna/recent-files" || fail "$dropped is not among the recent files"
done

# The save dialog was shown, yet Qt kept no state of it in the user's folder.
[[ ! -e $XDG_CONFIG_HOME/QtProject.conf ]] || fail "Qt wrote $XDG_CONFIG_HOME/QtProject.conf"
echo "PASS: added $word through the keyboard, closed with No; searched with F5, opened the chart with F7, opened and closed the save dialog by keys, left with Ctrl+Q; opened a file named on the command line and remembered it; dropped a UTF-8 list on the unchanged window and a Shift-JIS list on a changed one after No to the save prompt, and remembered both; no QtProject.conf; exit status 0 every time"
