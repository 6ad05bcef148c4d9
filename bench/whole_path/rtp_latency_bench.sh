#!/usr/bin/env bash
# From a frame's last RTP packet to the frame on the screen, for the simulator's rtp: source with
# each renderer and for GStreamer's udpsrc ! rtpvrawdepay ! videoconvert ! ximagesink sync=false:
# rtp_latency_probe sends 1280x720 4:2:2 frames numbered by a barcode and reads the barcode's row
# off the X server every 0.3 ms. Runs on a private Xvfb.
# Usage: bench/whole_path/rtp_latency_bench.sh [build dir]   Env: RTP_LATENCY_SECONDS (10), RTP_LATENCY_FPS (30)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
seconds=${RTP_LATENCY_SECONDS:-10}
fps=${RTP_LATENCY_FPS:-30}
probe=$build/bench/whole_path/rtp_latency_probe
vidmo=$build/app/vidmo
for tool in "$probe" "$vidmo"; do [ -x "$tool" ] || { echo "build $tool first" >&2; exit 1; }; done
work=$(mktemp -d)
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
export DISPLAY=:$display
Xvfb "$DISPLAY" -screen 0 1920x1080x24 +extension GLX -nolisten tcp >/dev/null 2>&1 &
server=$!
atspi=""; player=""
cleanup() { for p in $player $atspi $server; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
atspi=$!
sleep 1

port=$((42000 + RANDOM % 1000))
cat >"$work/stream.sdp" <<SDP
v=0
c=IN IP4 127.0.0.1
m=video $port RTP/AVP 96
a=rtpmap:96 raw/90000
a=fmtp:96 sampling=YCbCr-4:2:2; width=1280; height=720; depth=8; exactframerate=$fps
SDP
start_vidmo() { # renderer type
  mkdir -p "$work/config/Quarnel"
  printf '[CameraView]\nRendererType=%s\n\n[RawVideoDlg]\nFourCC=3\nFps=30\nWidth=320\nHeight=240\nName=%s\nSize=0\n' \
    "$1" "$work/stream.sdp" >"$work/config/Quarnel/Vidmo.conf"
  XDG_CONFIG_HOME=$work/config QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$vidmo" >/dev/null 2>&1 &
  player=$!
  local window
  window=$(xdotool search --sync --name "Quarnel Camera Manager" | head -1)
  # The tree and the bars around the pane take 204 x 75 pixels: the pane shows the frame 1:1.
  xdotool windowsize "$window" $((1280 + 204)) $((720 + 75))
  sleep 1
  /usr/bin/python3 "$here/drive_vidmo.py" >/dev/null
}
printf '%-34s %s\n' receiver "from the last packet to the screen"
for type in 0 1 2; do
  names=(EVR VMR-9 VMR-7)
  start_vidmo "$type"
  printf '%-34s %s\n' "vidmo rtp: ${names[$type]}" "$("$probe" "$port" "$fps" "$seconds" 2>&1)"
  kill "$player"; wait "$player" 2>/dev/null || true; player=""
done
caps="application/x-rtp,media=video,clock-rate=90000,encoding-name=RAW,sampling=YCbCr-4:2:2,depth=(string)8,width=(string)1280,height=(string)720,payload=96"
gst-launch-1.0 -q udpsrc port="$port" buffer-size=33554432 caps="$caps" ! rtpvrawdepay ! videoconvert ! \
  ximagesink sync=false >/dev/null 2>&1 &
player=$!
sleep 1
printf '%-34s %s\n' "gstreamer ximagesink sync=false" "$("$probe" "$port" "$fps" "$seconds" 2>&1)"
