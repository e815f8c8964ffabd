#!/usr/bin/env bash
# A one-node Slurm cluster of the test's own (munge, slurmctld and slurmd on this machine, configuration,
# key, sockets and state in a temporary folder, ports of its own) renders 4 s of the show as 4 segments at
# 1280x960 with --supersample 2 through tools/render-cluster.sh, at 10 frames a second (40 frames: what
# joins is the same at any rate, and the suite stays short); every joined frame must equal the frame a
# single process renders. Everything started is stopped on the way out. Needs root (the daemons' users).
#   slurm_render_test.sh RUN_DIR SOURCE_DIR
set -euo pipefail
run=$1 source=$2
if [ "$(id -u)" -ne 0 ] || ! command -v slurmctld >/dev/null || ! command -v munged >/dev/null; then
  echo "needs root, slurm-wlm and munge (tools/install-deps.sh)"; exit 77
fi
work=$(mktemp -d /tmp/vellum-slurm.XXXXXX)
chmod 755 "$work"
pids=()
stop() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap stop EXIT

# munge with a key and socket of its own.
mkdir -m 700 "$work/munge"
dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$work/munge/munge.key"
munged --foreground --force --key-file="$work/munge/munge.key" --socket="$work/munge/socket" \
  --pid-file="$work/munge/pid" --log-file="$work/munge/log" --seed-file="$work/munge/seed" &
pids+=($!)

host=$(hostname -s)
port=$((20000 + RANDOM % 20000))
mkdir -p "$work/state" "$work/spool" "$work/out"
cat > "$work/slurm.conf" <<CONF
ClusterName=vellumtest
SlurmctldHost=$host
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$work/munge/socket
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
SlurmdParameters=config_overrides
NodeName=$host CPUs=$(nproc) State=UNKNOWN
PartitionName=render Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$work/slurm.conf
for _ in $(seq 50); do [ -S "$work/munge/socket" ] && break; sleep 0.1; done
slurmctld -D -i &
pids+=($!)
slurmd -D -N "$host" &
pids+=($!)
for _ in $(seq 100); do
  sinfo -h -o %T 2>/dev/null | grep -q idle && break
  sleep 0.2
done
sinfo -h -o %T | grep -q idle || { echo "the node did not come up"; tail -20 "$work"/*.log; exit 1; }

range=(--from 5000 --to 5400 --fps 10 --size 1280x960 --supersample 2)
if ! "$source/tools/render-cluster.sh" render 4 10:00 "$work/out" --demo "$run" --quality lossless \
  --name joined.mkv --wait -- "${range[@]}"; then
  tail -20 "$work"/out/logs/*.log "$work/slurmctld.log"
  exit 1
fi
# A rerun finds every segment there and submits the join alone.
"$source/tools/render-cluster.sh" render 4 10:00 "$work/out" --demo "$run" --quality lossless \
  --name again.mkv --wait -- "${range[@]}" | tee "$work/rerun.txt"
grep -q "all 4 segments are there" "$work/rerun.txt"

(cd "$run" && ./vellum_capture "${range[@]}" --quality lossless --out "$work/single.mkv" 2>/dev/null)
md5s() { ffmpeg -v error -i "$1" -map 0:v -pix_fmt rgb24 -f framemd5 - | grep -v '^#' | awk -F, '{print $NF}'; }
md5s "$work/single.mkv" > "$work/single.md5"
md5s "$work/out/joined.mkv" > "$work/joined.md5"
frames=$(wc -l < "$work/single.md5")
[ "$frames" -eq 40 ] || { echo "the single run has $frames frames, not 40"; exit 1; }
cmp "$work/single.md5" "$work/joined.md5" || { echo "joined frames differ from the single run's"; exit 1; }
echo "40 frames from 4 segments on Slurm equal the single run's"
