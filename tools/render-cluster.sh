#!/usr/bin/env bash
# Renders the show on a Slurm cluster: one array task a segment (vellum_capture --segment K/N into
# OUTPUT_DIR/segments), then a join job that runs once every task has succeeded (--dependency=afterok) and
# writes OUTPUT_DIR/NAME with the music.
#
#   tools/render-cluster.sh PARTITION SEGMENTS TIME_LIMIT OUTPUT_DIR [options] [-- capture options]
#
#   --demo DIR     the demo folder (vellum_capture, its plug-ins and data; default: the current folder)
#   --name FILE    the joined video's name in OUTPUT_DIR (default demo.mp4)
#   --quality Q    the join's encoding: quick, release (the default) or lossless
#   --retries R    times a failed segment is tried again within its task (default 1)
#   --wait         return once the join job has ended, with its exit status
#   capture options, after --: the video's range, size and sampling (default: --from 0 --to end --fps 60)
#
# The demo folder and OUTPUT_DIR must be on a path every node sees (a shared file system): the tasks run
# the program from there and write there. Each segment is written under a temporary name and renamed
# when whole, so a rerun of the same command submits only the segments that are missing, and the join
# alone when none is. A task that still fails is named in its log, OUTPUT_DIR/logs/segment-K.log, and the
# join then never runs (its dependency cannot be met).
set -euo pipefail

usage() { sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
[ $# -ge 4 ] || usage
partition=$1 segments=$2 limit=$3 out=$4
shift 4
demo=$PWD name=demo.mp4 quality=release retries=1 wait=""
capture=()
while [ $# -gt 0 ]; do
  case $1 in
    --demo) demo=$2; shift 2 ;;
    --name) name=$2; shift 2 ;;
    --quality) quality=$2; shift 2 ;;
    --retries) retries=$2; shift 2 ;;
    --wait) wait=--wait; shift ;;
    --) shift; capture=("$@"); break ;;
    *) usage ;;
  esac
done
[[ $segments =~ ^[1-9][0-9]*$ ]] || { echo "render-cluster: SEGMENTS must be a positive number" >&2; exit 2; }
[ ${#capture[@]} -gt 0 ] || capture=(--from 0 --to end --fps 60)
demo=$(cd "$demo" && pwd)
[ -x "$demo/vellum_capture" ] || { echo "render-cluster: no vellum_capture in $demo" >&2; exit 2; }
mkdir -p "$out/segments" "$out/logs"
out=$(cd "$out" && pwd)

# The segments already there (complete: a segment appears under its name only when whole).
missing=()
for ((k = 1; k <= segments; ++k)); do
  [ -f "$out/segments/segment-$k-of-$segments.mkv" ] || missing+=("$k")
done

quoted=$(printf '%q ' "${capture[@]}")
dependency=()
if [ ${#missing[@]} -gt 0 ]; then
  list=$(IFS=,; echo "${missing[*]}")
  task="cd $(printf %q "$demo") || exit 1
for attempt in \$(seq 0 $retries); do
  ./vellum_capture $quoted --segment \$SLURM_ARRAY_TASK_ID/$segments --out $(printf %q "$out/segments") && exit 0
  echo \"render-cluster: segment \$SLURM_ARRAY_TASK_ID of $segments failed (attempt \$((attempt + 1)))\" >&2
done
exit 1"
  array=$(sbatch --parsable --partition="$partition" --time="$limit" --array="$list" --cpus-per-task=1 \
    --job-name=vellum-segments --output="$out/logs/segment-%a.log" --wrap="$task")
  array=${array%%;*}
  echo "render-cluster: job $array renders segments $list of $segments"
  dependency=(--dependency="afterok:$array" --kill-on-invalid-dep=yes)
else
  echo "render-cluster: all $segments segments are there; joining"
fi
join="cd $(printf %q "$demo") && ./vellum_capture join $(printf %q "$out/segments") --quality $quality --out $(printf %q "$out/$name")"
set +e
joined=$(sbatch --parsable $wait --partition="$partition" --time="$limit" "${dependency[@]}" \
  --job-name=vellum-join --output="$out/logs/join.log" --wrap="$join")
status=$?
set -e
echo "render-cluster: job ${joined%%;*} joins them into $out/$name"
if [ -n "$wait" ] && [ $status -ne 0 ]; then
  for k in "${missing[@]}"; do
    [ -f "$out/segments/segment-$k-of-$segments.mkv" ] ||
      echo "render-cluster: segment $k of $segments failed: see $out/logs/segment-$k.log" >&2
  done
fi
exit $status
