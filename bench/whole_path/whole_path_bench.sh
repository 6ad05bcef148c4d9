#!/usr/bin/env bash
# The whole path of showing video, measured on a virtual X server with software OpenGL: a
# generated raw I420 file at 30 frames/s played through Vidmo's real window with each renderer
# (the camera simulator started from the tree as a user does), and for scale through ffplay and
# GStreamer on the same server. Every player runs pinned to the same cores, in interleaved
# rounds. For each run it prints the player's CPU seconds per second of video, the X server's,
# and the distinct frames shown per second, read off the screen from a frame-number barcode
# drawn into every frame; then the medians (min-max) of each player and size.
#
# Usage: bench/whole_path/whole_path_bench.sh [options]
#   --build DIR      the build folder (default: build)
#   --sizes LIST     frame sizes, comma-separated (default: 720x1280,1080x1920)
#   --players LIST   of evr, vmr9, vmr7, ffplay-gl, ffplay-sw, gst-ximage, gst-gl (and the
#                    --baseline ones; evr-stats, vmr9-stats and vmr7-stats show the pane's
#                    statistics band over the picture)
#                    (default: all of them)
#   --runs N         rounds over every player and size (default: 3)
#   --seconds S      length of one measurement (default: 20)
#   --cores LIST     the players' cores for taskset (default: the last two but two)
#   --server-core N  the X server's core; the screen reader takes the one before it
#   --pane WxH       the picture's area on the screen (default: 1280x720)
#   --work DIR       where the generated files are kept (default: /tmp/vidmo-whole-path)
#   --baseline FILE  another vidmo binary (an older build, say), measured in the same rounds
#                    as the players evr-base, vmr9-base and vmr7-base
# Needs Xvfb, xdotool, ffmpeg, ffplay, gst-launch-1.0 (with its X and GL sinks), dbus-run-session,
# at-spi2-core and python3-pyatspi (scripts/setup.sh installs them).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$root/build
sizes=720x1280,1080x1920
players=evr,vmr9,vmr7,ffplay-gl,ffplay-sw,gst-ximage,gst-gl
runs=3
seconds=20
warmup=3
last=$(($(nproc) - 1))
cores="$((last - 3)),$((last - 2))"
server_core=$last
pane=1280x720
work=/tmp/vidmo-whole-path
baseline=""

while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --players) players=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --server-core) server_core=$2; shift 2 ;;
    --pane) pane=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --baseline) baseline=$(realpath "$2"); shift 2 ;;
    *) echo "whole_path_bench: unknown option $1" >&2; exit 2 ;;
  esac
done

# The accessibility bus that drives Vidmo's tree needs a session bus of its own.
if [ -z "${WHOLE_PATH_IN_SESSION:-}" ]; then
  WHOLE_PATH_IN_SESSION=1 exec dbus-run-session -- "$0" --build "$build" --sizes "$sizes" --players "$players" \
    --runs "$runs" --seconds "$seconds" --cores "$cores" --server-core "$server_core" --pane "$pane" --work "$work" \
    ${baseline:+--baseline "$baseline"}
fi

vidmo=$build/app/vidmo
counter=$build/bench/whole_path/screen_frame_counter
for tool in "$vidmo" "$counter"; do
  [ -x "$tool" ] || { echo "whole_path_bench: $tool is not built" >&2; exit 1; }
done
pane_w=${pane%x*}
pane_h=${pane#*x}
counter_core=$((server_core - 1))
frames=$(( (seconds + warmup + 10) * 30 ))
[ "$frames" -le 1024 ] || { echo "whole_path_bench: at most 1024 numbered frames (--seconds too long)" >&2; exit 2; }
mkdir -p "$work"

# One file per size: the top eighth of each frame is the barcode (see ScreenFrameCounter.cpp),
# the rest a moving test picture. Kept between runs of the script.
make_file() {
  local w=$1 h=$2 file=$work/bars-$1x$2-$frames.yuv
  if [ ! -s "$file" ]; then
    local band=$((h / 8 / 2 * 2))
    local cell='floor(X*22/W)' n='mod(N,1024)'
    local bit="if(lt($cell,11),mod(floor($n/pow(2,10-$cell)),2),1-mod(floor($n/pow(2,20-$cell)),2))"
    ffmpeg -v error -y -f lavfi -i "color=c=black:s=${w}x${band}:r=30" \
      -f lavfi -i "testsrc2=s=${w}x$((h - band)):r=30" \
      -filter_complex "[0]format=yuv420p,geq=lum='if(eq($cell,0)+eq($cell,21)+$bit,235,16)':cb=128:cr=128[bar];[1]format=yuv420p[pic];[bar][pic]vstack" \
      -frames:v "$frames" -f rawvideo -pix_fmt yuv420p "$file.part"
    mv "$file.part" "$file"
  fi
  echo "$file"
}

# A free display number, and the server on its own core.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
export DISPLAY=:$display
taskset -c "$server_core" Xvfb "$DISPLAY" -screen 0 1920x1080x24 +extension GLX -nolisten tcp >/dev/null 2>&1 &
server=$!
atspi=""
player=""
cleanup() {
  [ -n "$player" ] && kill "$player" 2>/dev/null || true
  [ -n "$atspi" ] && kill "$atspi" 2>/dev/null || true
  kill "$server" 2>/dev/null || true
  rm -rf "$work/config.$$"
}
trap cleanup EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
atspi=$!
sleep 1

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

start_vidmo() { # binary renderer-type width height file [statistics]
  local binary=$1
  shift
  local config=$work/config.$$
  rm -rf "$config"
  mkdir -p "$config/Quarnel"
  cat >"$config/Quarnel/Vidmo.conf" <<EOF
[CameraView]
RendererType=$1
Statistics=${5:-0}

[RawVideoDlg]
FourCC=1
Fps=30
Head=0
Width=$2
Height=$3
Name=$4
Size=$(stat -c %s "$4")
EOF
  XDG_CONFIG_HOME=$config QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb \
    taskset -c "$cores" "$binary" >/dev/null 2>&1 &
  player=$!
  local window
  window=$(xdotool search --sync --name "Quarnel Camera Manager" | head -1)
  # The tree and the bars around the pane take 204 x 75 pixels of the window.
  xdotool windowsize "$window" $((pane_w + 204)) $((pane_h + 75))
  sleep 1
  pane_seen=$(/usr/bin/python3 "$here/drive_vidmo.py")
}

# Resizes the window of pid (or, for a sink that does not name its process, the one titled
# title) once it shows.
size_window() { # pid title width height
  local window=""
  for _ in $(seq 100); do
    window=$( (xdotool search --onlyvisible --pid "$1"; xdotool search --onlyvisible --name "$2") 2>/dev/null |
      head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -n "$window" ]; then
    xdotool windowsize "$window" "$3" "$4"
  else
    echo "whole_path_bench: no window of $1 to size" >&2
  fi
}

start_player() { # name width height file
  local name=$1 w=$2 h=$3 file=$4
  pane_seen=""
  # The picture fitted into the pane, for the sink that does not scale.
  local fit_w=$((pane_h * w / h / 2 * 2)) fit_h=$pane_h
  if [ "$fit_w" -gt "$pane_w" ]; then fit_w=$pane_w; fit_h=$((pane_w * h / w / 2 * 2)); fi
  local ffplay=(ffplay -loglevel error -an -sn -f rawvideo -pixel_format yuv420p -video_size "${w}x$h" -framerate 30
    -x "$pane_w" -y "$pane_h" "$file")
  local parse="filesrc location=$file ! rawvideoparse width=$w height=$h format=i420 framerate=30/1"
  case $name in
    evr) start_vidmo "$vidmo" 0 "$w" "$h" "$file" ;;
    vmr9) start_vidmo "$vidmo" 1 "$w" "$h" "$file" ;;
    vmr7) start_vidmo "$vidmo" 2 "$w" "$h" "$file" ;;
    evr-stats) start_vidmo "$vidmo" 0 "$w" "$h" "$file" 1 ;;
    vmr9-stats) start_vidmo "$vidmo" 1 "$w" "$h" "$file" 1 ;;
    vmr7-stats) start_vidmo "$vidmo" 2 "$w" "$h" "$file" 1 ;;
    evr-base | vmr9-base | vmr7-base)
      [ -n "$baseline" ] || { echo "whole_path_bench: $name needs --baseline" >&2; exit 2; }
      local type=0
      case $name in vmr9-base) type=1 ;; vmr7-base) type=2 ;; esac
      start_vidmo "$baseline" "$type" "$w" "$h" "$file" ;;
    ffplay-gl) taskset -c "$cores" "${ffplay[@]}" >/dev/null 2>&1 & player=$! ;;
    ffplay-sw)
      SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 taskset -c "$cores" "${ffplay[@]}" >/dev/null 2>&1 &
      player=$! ;;
    gst-ximage)
      # shellcheck disable=SC2086
      taskset -c "$cores" gst-launch-1.0 -q $parse ! videoscale ! "video/x-raw,width=$fit_w,height=$fit_h" \
        ! videoconvert ! ximagesink >/dev/null 2>&1 &
      player=$! ;;
    gst-gl)
      # shellcheck disable=SC2086
      taskset -c "$cores" gst-launch-1.0 -q $parse ! glimagesink >/dev/null 2>&1 &
      player=$!
      size_window "$player" "OpenGL renderer" "$pane_w" "$pane_h" ;;
    *) echo "whole_path_bench: unknown player $name" >&2; exit 2 ;;
  esac
}

stop_player() {
  kill "$player" 2>/dev/null || true
  wait "$player" 2>/dev/null || true
  player=""
  sleep 0.5
}

results=$work/results.$$
: >"$results"
ticks=$(getconf CLK_TCK)
printf '%-10s %-9s %3s %8s %8s %8s  %s\n' player size run cpu_s/s x_s/s shown/s note
for run in $(seq "$runs"); do
  for size in ${sizes//,/ }; do
    w=${size%x*}
    h=${size#*x}
    file=$(make_file "$w" "$h")
    for name in ${players//,/ }; do
      start_player "$name" "$w" "$h" "$file"
      out=$work/counter.$$
      # Emptied first: the last run's "counting" must not be taken for this one's.
      : >"$out"
      taskset -c "$counter_core" "$counter" "$warmup" "$seconds" >"$out" 2>&1 &
      reader=$!
      until grep -q counting "$out" 2>/dev/null || ! kill -0 "$reader" 2>/dev/null; do sleep 0.02; done
      if ! grep -q counting "$out"; then
        wait "$reader" || true
        printf '%-10s %-9s %3s %8s %8s %8s  %s\n' "$name" "$size" "$run" - - - "$(tr '\n' ' ' <"$out")"
        stop_player
        continue
      fi
      t0=$(date +%s.%N); p0=$(cpu_ticks "$player"); x0=$(cpu_ticks "$server")
      wait "$reader" || true
      t1=$(date +%s.%N); p1=$(cpu_ticks "$player"); x1=$(cpu_ticks "$server")
      read -r cpu xcpu <<<"$(echo "$t0 $t1 $p0 $p1 $x0 $x1 $ticks" |
        awk '{ d = $2 - $1; printf "%.3f %.3f", ($4 - $3) / $7 / d, ($6 - $5) / $7 / d }')"
      fps=$(awk '/frames_shown/ { print $6 }' "$out")
      note=${pane_seen:+pane $pane_seen}
      printf '%-10s %-9s %3s %8s %8s %8s  %s\n' "$name" "$size" "$run" "$cpu" "$xcpu" "$fps" "$note"
      echo "$name $size $cpu $xcpu $fps" >>"$results"
      stop_player
    done
  done
done

echo
echo "medians (min-max) of $runs runs, ${seconds} s each, players on cores $cores, X server on core $server_core:"
printf '%-10s %-9s %-22s %-22s %s\n' player size "cpu s/s" "X server s/s" "frames shown/s"
awk '
  function stat(list,   n, v, i, j, t, med) {
    n = split(list, v, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
    med = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    return sprintf("%.3f (%.3f-%.3f)", med, v[1], v[n])
  }
  { key = $1 " " $2; if (!(key in cpu)) order[++count] = key
    cpu[key] = cpu[key] " " $3; xs[key] = xs[key] " " $4; fps[key] = fps[key] " " $5 }
  END { for (k = 1; k <= count; k++) { key = order[k]; split(key, p, " ")
    printf "%-10s %-9s %-22s %-22s %s\n", p[1], p[2], stat(cpu[key]), stat(xs[key]), stat(fps[key]) } }
' "$results"
rm -f "$results" "$work/counter.$$"
