#!/usr/bin/env bash
# The simulator's RTP receiver beside GStreamer's (udpsrc ! rtpvrawdepay ! fakesink) on one
# GStreamer stream of 1920x1080 4:2:2 sent to both over loopback at 30 and 60 frames a second.
# Each receiver is pinned to a core of its own, the sender to two more. Prints, for each rate and
# receiver: CPU seconds a second, frames a second, packets lost (the receiver's own count for the
# simulator; the kernel's drops on the socket for both), and the receive buffer granted.
# Usage: bench/rtp_receive_bench.sh [build dir]   Env: RTP_BENCH_SECONDS (10), RTP_BENCH_CPUS ("2 3 4,5"),
#   RTP_BENCH_APART (1: each receiver also alone on the stream; 0: the shared run only)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${RTP_BENCH_SECONDS:-10}
read -r cpu_vidmo cpu_gst cpu_send <<<"${RTP_BENCH_CPUS:-2 3 4,5}"
bench=$build/bench/rtp_receive_bench
[ -x "$bench" ] || { echo "build $bench first" >&2; exit 1; }
command -v gst-launch-1.0 >/dev/null || { echo "gst-launch-1.0 is not installed" >&2; exit 77; }
tick=$(getconf CLK_TCK)
scratch=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$scratch"' EXIT

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# The kernel's count of datagrams dropped on the socket bound to a port (hex in /proc/net/udp).
udp_drops() { awk -v port="$(printf ':%04X' "$1")" '$2 ~ port"$" { print $NF }' /proc/net/udp | head -n1; }

# One round at a rate: who receives ("both", "vidmo" or "gstreamer") from the one sender.
round() { # fps receivers
  local fps=$1 who=$2 clients="" p1 p2 vidmo="" gst="" sender
  p1=$((40000 + RANDOM % 10000)); p2=$((p1 + 2))
  caps="application/x-rtp,media=video,clock-rate=90000,encoding-name=RAW,sampling=YCbCr-4:2:2,depth=(string)8,width=(string)1920,height=(string)1080,payload=96"
  if [ "$who" != gstreamer ]; then
    taskset -c "$cpu_vidmo" "$bench" --port "$p1" --width 1920 --height 1080 --fps "$fps" --seconds "$seconds" \
      >"$scratch/vidmo.out" 2>"$scratch/vidmo.err" &
    vidmo=$!
    clients=127.0.0.1:$p1
  fi
  if [ "$who" != vidmo ]; then
    taskset -c "$cpu_gst" gst-launch-1.0 udpsrc port="$p2" buffer-size=33554432 caps="$caps" ! rtpvrawdepay ! \
      fakesink silent=false -v >"$scratch/gst.out" 2>&1 &
    gst=$!
    clients=${clients:+$clients,}127.0.0.1:$p2
  fi
  sleep 1
  # One pattern frame repeated live at the rate: the sender's own cost stays low enough for 60.
  taskset -c "$cpu_send" gst-launch-1.0 -q videotestsrc pattern=smpte num-buffers=1 ! \
    "video/x-raw,format=UYVY,width=1920,height=1080,framerate=$fps/1" ! \
    imagefreeze num-buffers=$((fps * (seconds + 4))) is-live=true ! "video/x-raw,framerate=$fps/1" ! queue ! rtpvrawpay ! \
    multiudpsink clients="$clients" >/dev/null 2>&1 &
  sender=$!
  if [ -n "$gst" ]; then
    # GStreamer's window opens at its first frame, as the simulator's does at its first packet.
    for _ in $(seq 200); do grep -q chain "$scratch/gst.out" && break; sleep 0.05; done
    g0=$(cpu_ticks "$gst"); f0=$(grep -c chain "$scratch/gst.out" || true); t0=$(date +%s.%N)
    sleep "$seconds"
    g1=$(cpu_ticks "$gst"); f1=$(grep -c chain "$scratch/gst.out" || true); t1=$(date +%s.%N)
    gst_drops=$(udp_drops "$p2")
  else
    sleep $((seconds + 1))
  fi
  [ -n "$vidmo" ] && vidmo_drops=$(udp_drops "$p1")
  [ -n "$vidmo" ] && { wait "$vidmo" || true; }
  kill $gst "$sender" 2>/dev/null || true; wait $gst "$sender" 2>/dev/null || true
  if [ -n "$vidmo" ]; then
    line=$(cat "$scratch/vidmo.out")
    field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p" <<<"$line"; }
    printf '%-6s %-10s %-28s %10s %10s %12s %14s\n' "$fps" "$who" "vidmo (into the push pin)" "$(field cpu_s_per_s)" \
      "$(field frames_complete_per_s)" "$(field packets_lost)" "${vidmo_drops:-?}"
    echo "                  vidmo: cpu_ms_per_frame=$(field cpu_ms_per_frame) frames_delivered_per_s=$(field frames_delivered_per_s)" \
      "concealed=$(field concealed) allocations=$(field allocations) receive buffer granted=$(field rcvbuf_granted) bytes"
  fi
  if [ -n "$gst" ]; then
    printf '%-6s %-10s %-28s %10.3f %10.2f %12s %14s\n' "$fps" "$who" "gstreamer rtpvrawdepay" \
      "$(awk -v a="$g0" -v b="$g1" -v t="$tick" -v s="$t0" -v e="$t1" 'BEGIN { print (b - a) / t / (e - s) }')" \
      "$(awk -v a="$f0" -v b="$f1" -v s="$t0" -v e="$t1" 'BEGIN { print (b - a) / (e - s) }')" "not reported" "${gst_drops:-?}"
  fi
}

echo "net.core.rmem_max=$(sysctl -n net.core.rmem_max)"
printf '%-6s %-10s %-28s %10s %10s %12s %14s\n' fps run receiver "CPU s/s" "frames/s" "lost" "kernel drops"
for fps in 30 60; do
  round "$fps" both
  # Each alone as well: one sender feeding two receivers may fall short of 60 frames a second.
  [ "${RTP_BENCH_APART:-1}" = 1 ] && { round "$fps" vidmo; round "$fps" gstreamer; }
done
