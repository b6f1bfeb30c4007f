#!/usr/bin/env bash
# Starts what the online duel needs: the signalling server (the PeerJS server from npm, in
# server/duel/) and a TURN relay (Debian's coturn) for networks where peer-to-peer fails.
# The first line printed is the signalling address; the relay's address follows. Both stop
# together (Ctrl-C, SIGTERM, or either one ending).
#   tools/duel-server.sh [--host 127.0.0.1] [--port 0] [--turn-port 0] [--no-turn]
# Port 0 takes a free port. The relay's secret is made afresh at every start, kept in a private
# folder and handed to the signalling server through its environment, never on a command line.
set -euo pipefail
cd "$(dirname "$0")/.."

host=127.0.0.1 port=0 turn_port=0 turn=1
usage="usage: tools/duel-server.sh [--host ADDRESS] [--port N] [--turn-port N] [--no-turn]"
while [ $# -gt 0 ]; do
  case "$1" in
    --host | --port | --turn-port)
      [ $# -ge 2 ] || { echo "duel-server: $1 needs a value" >&2; echo "$usage" >&2; exit 2; }
      case "$1" in --host) host=$2 ;; --port) port=$2 ;; --turn-port) turn_port=$2 ;; esac
      shift 2
      ;;
    --no-turn) turn=0; shift ;;
    -h | --help) echo "$usage"; exit 0 ;;
    *) echo "duel-server: unknown option '$1'" >&2; echo "$usage" >&2; exit 2 ;;
  esac
done
for p in "$port" "$turn_port"; do
  [[ "$p" =~ ^[0-9]+$ ]] && [ "$p" -le 65535 ] || { echo "duel-server: a port must be 0..65535, not '$p'" >&2; echo "$usage" >&2; exit 2; }
done
[[ "$host" =~ ^[0-9A-Za-z.:-]+$ ]] || { echo "duel-server: --host must be an address, not '$host'" >&2; echo "$usage" >&2; exit 2; }

command -v node >/dev/null || { echo "duel-server: Node.js is missing (tools/install-deps.sh --web-tests)" >&2; exit 1; }
if [ ! -d server/duel/node_modules/peer ]; then
  echo "duel-server: installing the signalling server's packages (npm ci)" >&2
  (cd server/duel && npm ci --no-audit --no-fund --loglevel=error >&2)
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/ragbrawl-duel.XXXXXX")
chmod 700 "$work"
pids=()
cleanup() {
  trap - EXIT INT TERM
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 0' INT TERM

free_port() {  # a port the kernel hands out now, for a server that cannot take port 0
  node -e 'const s=require("net").createServer().listen(0,process.argv[1],()=>{console.log(s.address().port);s.close()})' "$host"
}

turn_args=()
if [ "$turn" = 1 ]; then
  command -v turnserver >/dev/null || { echo "duel-server: coturn is missing (tools/install-deps.sh --web-tests)" >&2; exit 1; }
  [ "$turn_port" != 0 ] || turn_port=$(free_port)
  secret=$(head -c 32 /dev/urandom | base64 | tr -d '/+=\n')
  loopback=()
  # Only a relay on the loopback address (local play and tests) may relay to loopback peers.
  case "$host" in 127.* | ::1 | localhost) loopback=(allow-loopback-peers) ;; esac
  (umask 077
   {
     echo "listening-ip=$host"
     echo "relay-ip=$host"
     echo "listening-port=$turn_port"
     echo "min-port=49160"
     echo "max-port=49999"
     echo "realm=ragbrawl"
     echo "use-auth-secret"
     echo "static-auth-secret=$secret"
     echo "fingerprint"
     echo "stale-nonce=600"
     echo "user-quota=4"        # one room's two peers, with a spare allocation each
     echo "total-quota=2000"
     echo "max-bps=262144"
     echo "no-multicast-peers"
     echo "no-cli"
     echo "no-tls"
     echo "no-dtls"
     echo "no-software-attribute"
     echo "simple-log"
     echo "log-file=stdout"
     echo "pidfile=$work/turnserver.pid"
     for line in "${loopback[@]}"; do echo "$line"; done
   } >"$work/turnserver.conf")
  turnserver -c "$work/turnserver.conf" >"$work/turn.log" 2>&1 &
  pids+=($!)
  turn_args=(--turn "turn:$host:$turn_port?transport=udp")
  export RAGBRAWL_TURN_SECRET=$secret
fi

mkfifo "$work/signal.out"
node server/duel/server.mjs --host "$host" --port "$port" "${turn_args[@]}" >"$work/signal.out" &
pids+=($!)
exec 3<"$work/signal.out"
if ! IFS= read -r -t 30 address <&3; then
  echo "duel-server: the signalling server did not start" >&2
  exit 1
fi
echo "$address"
[ "$turn" = 1 ] && echo "turn turn:$host:$turn_port (coturn; log: $work/turn.log)"
cat <&3 &
pids+=($!)

# Runs until one of them ends or a signal comes; then the trap stops the rest.
wait -n "${pids[@]:0:2}" || status=$?
echo "duel-server: a server ended (status ${status:-0}); stopping" >&2
exit "${status:-1}"
