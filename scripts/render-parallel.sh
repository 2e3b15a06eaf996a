#!/usr/bin/env bash
# Renders one --capture or --record run as segments on several cores or
# machines, through GNU parallel, and joins them into what the one command
# would have written.
#
#   scripts/render-parallel.sh [-j N] [--sshlogin HOSTS] -- OPTIONS
#
# OPTIONS are those of `vantorix --capture DIR ...` or `vantorix --record
# FILE ...`. The run is cut into N segments (N: -j, else the local cores) by
# --start and --frames; frames are numbered from time 0, so each segment
# draws exactly the frames the whole run would. The player is $VANTORIX,
# else build/vantorix, else vantorix on PATH. Jobs on this machine run in
# this working directory, so they find its music, and --project and
# --shader-dir as named from here, as the one command would. With
# --sshlogin (passed to parallel; ':' is this machine) every other host
# needs the same player at that path; each job there is sent the --project
# file, the --shader-dir folder and the music pair of this working
# directory (without one, the host's own music where the player finds it:
# see README). A --project show is loaded once before anything is planned,
# and one that does not load ends the run in the player's words. On a
# terminal a line tells the segments and frames done and the time left.
#
# Joining: --capture DIR gets the segments' PNGs renamed in order and one
# audio.wav holding every segment's samples in turn (the segments' ranges
# meet sample-exactly). --record FILE has each segment recorded in FILE's
# container, the pictures joined with FFmpeg's concat demuxer without
# re-encoding, and the sound encoded once, as the player encodes it, from
# the audio.wav of the whole range (one more job: a capture of a single
# frame whose one frame interval is the whole run), so it runs unbroken
# across the joins. Either is joined whole beside DIR or FILE first, and
# only then takes the place of what was there. A job that fails is tried
# once more; a segment that still fails is named, the others are stopped,
# and nothing is written to DIR or FILE; nor when the join fails. An
# earlier capture in DIR, or an earlier FILE, is refused unless
# --overwrite, as the player refuses it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
parts="$here/scripts/render-parallel"
. "$parts/options.sh"  # the command line
. "$parts/checks.sh"   # what is refused before, and checked after, the jobs
. "$parts/plan.sh"     # the segments and their jobs
. "$parts/jobs.sh"     # GNU parallel runs them
. "$parts/progress.sh" # how far they are, on a terminal
. "$parts/join.sh"     # the segments joined into one capture or video

read_options "$@"
refuse_earlier_output
check_show

work="$(mktemp -d "${TMPDIR:-/tmp}/render-parallel.XXXXXX")"
stage=""
# The work folder, a join left half done beside the target, a progress line.
trap 'rm -rf "$work" ${stage:+"$stage"}; [ -z "$progress_pid" ] || kill "$progress_pid" 2>/dev/null || true' EXIT
plan_segments
write_jobs

announce_jobs
run_jobs
check_segments_whole
if [ "$kind" = --capture ]; then
  check_capture_sound
  join_capture
else
  join_record
fi
