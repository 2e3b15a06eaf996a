# render-parallel: the command line. The script's own options (-j,
# --sshlogin) before "--", the player's after it; of those, the ones that
# say which frames and where are read, the rest go to every segment as given.
#
# Sets: jobs, parallel_args, hosts (the script's); player; kind (--capture or
# --record), target, extension (a video's), fps, start, frames (the count the
# player would draw), overwrite, project, shader_dir (as given: paths from
# here), pass (the player's others).

usage() {
  echo "usage: scripts/render-parallel.sh [-j N] [--sshlogin HOSTS] -- --capture DIR|--record FILE OPTIONS" >&2
  exit 2
}
# die MESSAGE [STATUS]
die() {
  echo "render-parallel: $1" >&2
  exit "${2:-1}"
}

# read_options ARGS...: every option, checked as the player would check
# them, before any work.
read_options() {
  jobs=""
  parallel_args=()
  hosts=()
  while [ $# -gt 0 ]; do
    case "$1" in
      -j) [ $# -ge 2 ] || usage; jobs="$2"; shift 2 ;;
      -j*) jobs="${1#-j}"; shift ;;
      --sshlogin|-S) [ $# -ge 2 ] || usage; parallel_args+=(--sshlogin "$2"); hosts+=("$2"); shift 2 ;;
      --) shift; break ;;
      *) usage ;;
    esac
  done
  [ $# -gt 0 ] || usage
  [ -z "$jobs" ] && jobs="$(nproc)"
  [[ "$jobs" =~ ^[1-9][0-9]*$ ]] || die "-j needs a whole number above 0, got '$jobs'" 2
  command -v parallel >/dev/null || die "GNU parallel is missing (scripts/deps.sh render installs it)"
  find_player
  read_player_options "$@"
}

# The player is $VANTORIX, else build/vantorix, else vantorix on PATH.
find_player() {
  if [ -n "${VANTORIX:-}" ]; then
    player="$VANTORIX"
    case "$player" in */*) player="$(realpath "$player")" ;; esac
  elif [ -x "$here/build/vantorix" ]; then
    player="$here/build/vantorix"
  else
    player="$(command -v vantorix)" || die "no player: set VANTORIX, build build/vantorix or install vantorix"
  fi
}

read_player_options() {
  kind="" target="" fps=60 start=0 frames="" duration="" overwrite=0 project="" shader_dir=""
  pass=()
  local option value
  while [ $# -gt 0 ]; do
    option="$1" value=""
    case "$option" in
      --*=*) value="${option#*=}"; option="${option%%=*}"; shift ;;
      --capture|--record|--fps|--start|--frames|--duration|--project|--shader-dir)
        [ $# -ge 2 ] || die "$option needs a value" 2
        value="$2"; shift 2 ;;
      *) shift ;;
    esac
    case "$option" in
      --capture|--record)
        [ -z "$kind" ] || die "give one of --capture and --record" 2
        kind="$option" target="$value" ;;
      --fps) fps="$value" ;;
      --start) start="$value" ;;
      --frames) frames="$value" ;;
      --duration) duration="$value" ;;
      --overwrite) overwrite=1 ;;
      --project) project="$value" ;;
      --shader-dir) shader_dir="$value" ;;
      --node) die "--node previews are not split; run them directly" 2 ;;
      *) pass+=("$option${value:+=$value}") ;;
    esac
  done
  [ -n "$kind" ] || die "OPTIONS need --capture DIR or --record FILE" 2
  [ "$target" != "-" ] || die "--capture - streams to one reader; give a folder" 2
  extension=""
  case "$kind:$target" in
    --capture:*) ;;
    --record:*.mp4|--record:*.mkv|--record:*.webm) extension="${target##*.}" ;;
    *) die "--record FILE must end in .mp4, .mkv or .webm" 2 ;;
  esac
  # The count the player would draw: --frames, or --duration x --fps rounded.
  if [ -z "$frames" ]; then
    [ -n "$duration" ] || die "OPTIONS need --frames N or --duration SECONDS" 2
    frames="$(awk -v d="$duration" -v f="$fps" 'BEGIN { n = d * f; r = int(n + 0.5); if (r < 1) r = 1; print r }')"
  fi
  [[ "$frames" =~ ^[1-9][0-9]*$ ]] || die "--frames needs a whole number above 0, got '$frames'" 2
  [ "$jobs" -le "$frames" ] || jobs="$frames"
}
