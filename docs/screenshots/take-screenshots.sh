#!/bin/bash
# Takes the screenshots of this folder from the real program in Xvfb with openbox: two point
# lists given at start have been converted, so the status box shows a run.
#   speedvane-mph.png       first start (MPH, Standard), the grid has the keyboard focus
#   speedvane-kph.png       KPH and Always Shown from settings.ini, focus moved to the status box
#   speedvane-scale200.png  KPH at QT_SCALE_FACTOR=2
#   speedvane-dark.png      a dark palette that keeps light tooltips (qt6ct's "darker" scheme
#                           with a light tooltip background), needs the qt6ct package
# Usage: take-screenshots.sh <speedvane executable> <folder with mph.csv and kph.csv>
set -eu
executable=$1
unit_files=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One screenshot: shot <file> <settings.ini text> <keys after start> [VARIABLE=value...]
shot() {
    local out=$1 settings=$2 keys=$3 screen=${SCREEN:-1024x600}
    shift 3
    rm -rf "$work/program" "$work/lists"
    mkdir -p "$work/program" "$work/lists"
    cp "$executable" "$work/program/speedvane"
    cp "$unit_files/mph.csv" "$unit_files/kph.csv" "$work/program/"
    printf '%b' "$settings" >"$work/program/settings.ini"
    printf '%s\r\n' ';fixed cameras' '-1.5,51.5,"Camera@30","High Street"' '-1.6,51.6,Camera@50' \
        '-1.7,51.7,Camera' >"$work/lists/Fixed.csv"
    printf '%s\r\n' '-1.5,51.5,"Van@40","A road"' '-1.6,51.6,Van@60' >"$work/lists/Mobile.csv"

    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp >/dev/null 2>&1 &
    local xvfb=$!
    exec 3>&-
    until [ -s "$work/display" ]; do sleep 0.1; done
    local display
    display=":$(head -n1 "$work/display")"
    DISPLAY=$display openbox >/dev/null 2>&1 &
    local wm=$!
    sleep 1
    env -u QT_QPA_PLATFORM -u XDG_CURRENT_DESKTOP DISPLAY="$display" "$@" \
        "$work/program/speedvane" "$work/lists/Fixed.csv" "$work/lists/Mobile.csv" \
        >/dev/null 2>&1 &
    local app=$! window=""
    for _ in $(seq 100); do
        window=$(DISPLAY=$display xdotool search --onlyvisible --name '^Speedvane$' | head -n1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    sleep 1.5
    DISPLAY=$display xdotool windowactivate --sync "$window"
    sleep 0.5
    if [ -n "$keys" ]; then
        # shellcheck disable=SC2086  # several key names, split into one word each
        DISPLAY=$display xdotool key $keys
        sleep 0.7
    fi
    DISPLAY=$display import -window root "$work/screen.png"
    # The window with its frame: the client's place widened by the frame extents.
    local l r t b
    read -r l r t b <<<"$(DISPLAY=$display xprop -id "$window" _NET_FRAME_EXTENTS |
        sed 's/.*= //; s/,//g')"
    local crop
    crop=$(DISPLAY=$display xwininfo -id "$window" | awk -v l="$l" -v r="$r" -v t="$t" -v b="$b" '
        /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF}
        END {print w+l+r "x" h+t+b "+" x-l "+" y-t}')
    convert "$work/screen.png" -crop "$crop" +repage "$here/$out"
    echo "$out: window $crop"
    kill "$app" "$wm" "$xvfb"
    wait "$app" "$wm" "$xvfb" 2>/dev/null || true
}

shot speedvane-mph.png 'units=mph\r\nalways=False\r\n' ""
shot speedvane-kph.png 'units=kph\r\nalways=True\r\n' Tab
SCREEN=1600x800 shot speedvane-scale200.png 'units=kph\r\nalways=False\r\n' "" QT_SCALE_FACTOR=2

mkdir -p "$work/config/qt6ct"
sed -e 's/#ff3f3f36, #ffffffff, #80ffffff/#ffffffdc, #ff000000, #80ffffff/' \
    /usr/share/qt6ct/colors/darker.conf >"$work/config/qt6ct/dark-light-tips.conf"
cat >"$work/config/qt6ct/qt6ct.conf" <<CONF
[Appearance]
color_scheme_path=$work/config/qt6ct/dark-light-tips.conf
custom_palette=true
style=Fusion

[Fonts]
general="DejaVu Sans,9,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"
fixed="DejaVu Sans Mono,9,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"
CONF
shot speedvane-dark.png 'units=mph\r\nalways=False\r\n' "" QT_QPA_PLATFORMTHEME=qt6ct \
    XDG_CONFIG_HOME="$work/config"
