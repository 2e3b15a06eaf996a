#!/usr/bin/python3
"""The commands of README.md and docs/*.md, run as a user would type them.

Every fenced block whose info string is `sh` holds commands, and the line
right before it says what becomes of them:

    <!-- check NAME -->            run by the docs check as docs.PAGE.NAME
    <!-- check NAME; after: A B; makes: FILE DIR; live: 8 -->
    <!-- no check: why it cannot run here -->

  after: A B    the blocks named A and B (anywhere in the docs) run first in
                the same folder, as the steps a reader has done before this one
  makes: F D    each path must be there afterwards: a file not empty, a
                folder holding something
  live: S       the block ends in the live show: it must still be running
                after S seconds, and then end in order with status 0 when
                sent SIGTERM, as by a service manager

A block runs under `bash -e -o pipefail` in a fresh scratch folder that stands
for the top of a clone: the built player first on PATH as `vantorix`, `build`
a link to the build, scripts/, bench/ and tools/ holding one-line stand-ins
that run the clone's own (so a script finds the clone and the build as from
there),
and copies of the clone's shaders/ and project/ (the folders a show maker
copies from). HOME is the folder's own `home/`, empty, so nothing of the
machine's user (music, installs) is found or touched; Mesa's shader cache
stays where it was. The clone's path is in VANTORIX_SOURCE, the build's in
VANTORIX_BUILD_DIR and the player's in VANTORIX.

Blocks of any other info string (`text`, `json`, ...) are output or data and
must not look like commands; a fenced block without an info string, an `sh`
block without a marker, or a marker before no `sh` block fails `check`.

Usage:
  doc_commands.py list SOURCE               names of the runnable blocks (PAGE.NAME)
  doc_commands.py check SOURCE [REGISTERED] every block marked; REGISTERED: the
                                            file of names the build registered
  doc_commands.py run SOURCE BUILD PLAYER PAGE.NAME
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import time

FENCE = re.compile(r"^(?P<indent>[ \t]*)(?P<fence>`{3,}|~{3,})(?P<info>.*)$")
MARKER = re.compile(r"^\s*<!--\s*(?P<body>(?:no )?check\b.*?)\s*-->\s*$")
NAME = re.compile(r"^[a-z0-9][a-z0-9-]*$")
# A line of an output block that reads as something to type.
COMMAND_LIKE = re.compile(r"^\s*(\$ |vantorix |\./|scripts/|bench/|tools/|sudo |cmake |ffmpeg |cp |xvfb-run )")
# The page written from the option table by its own tool (tests/unit/app
# holds it to the table); its blocks are usage lines, not commands to type.
GENERATED_PAGES = {"docs/command-line.md"}
# Folders of the clone copied into each scratch folder.
COPIED = ("shaders", "project")
# Folders of the clone whose scripts get stand-ins there.
STAND_INS = ("scripts", "bench", "tools")


class Block:
    def __init__(self, page, line, info, text, marker, marker_line):
        self.page, self.line, self.info, self.text = page, line, info, text
        self.marker, self.marker_line = marker, marker_line
        self.name = None
        self.after, self.makes, self.live = [], [], None
        self.skip_reason = None

    @property
    def where(self):
        return "%s:%d" % (self.page, self.line)

    @property
    def full_name(self):
        return "%s.%s" % (page_id(self.page), self.name)


def page_id(page):
    stem = os.path.splitext(os.path.basename(page))[0]
    return stem.lower()


def pages(source):
    found = ["README.md"]
    docs = os.path.join(source, "docs")
    if os.path.isdir(docs):
        found += sorted("docs/" + f for f in os.listdir(docs) if f.endswith(".md"))
    return [p for p in found if p not in GENERATED_PAGES]


def read_blocks(source, page, problems):
    with open(os.path.join(source, page), encoding="utf-8") as f:
        lines = f.read().split("\n")
    blocks = []
    pending = None  # (marker body, line number)
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            mm = MARKER.match(lines[i])
            if mm:
                if pending:
                    problems.append("%s:%d: a marker before no sh block" % (page, pending[1]))
                pending = (mm.group("body"), i + 1)
            elif lines[i].strip() and pending:
                problems.append("%s:%d: a marker before no sh block" % (page, pending[1]))
                pending = None
            i += 1
            continue
        indent, fence, info = m.group("indent"), m.group("fence"), m.group("info").strip()
        start = i + 1
        body = []
        i += 1
        while i < len(lines):
            close = lines[i].strip()
            if close.startswith(fence[0] * len(fence)) and not close.strip(fence[0]):
                break
            line = lines[i]
            body.append(line[len(indent):] if line.startswith(indent) else line.lstrip())
            i += 1
        else:
            problems.append("%s:%d: a fenced block that never closes" % (page, start))
        i += 1
        marker, marker_line = pending if pending else (None, None)
        pending = None
        blocks.append(Block(page, start, info.split()[0] if info else "", "\n".join(body) + "\n",
                            marker, marker_line))
    if pending:
        problems.append("%s:%d: a marker before no sh block" % (page, pending[1]))
    return blocks


def parse_marker(block, problems):
    body = block.marker
    if body.startswith("no check"):
        reason = body[len("no check"):].lstrip(" :").strip()
        if not reason:
            problems.append("%s: 'no check' needs its reason: <!-- no check: why -->" % block.where)
        block.skip_reason = reason
        return
    fields = [f.strip() for f in body[len("check"):].split(";")]
    name = fields[0]
    if not NAME.match(name):
        problems.append("%s: the check's name %r: lower-case letters, digits and '-'" % (block.where, name))
        return
    block.name = name
    for field in fields[1:]:
        key, _, value = field.partition(":")
        key, words = key.strip(), value.split()
        if key == "after" and words:
            block.after = words
        elif key == "makes" and words:
            block.makes = words
        elif key == "live" and len(words) == 1 and re.match(r"^\d+(\.\d+)?$", words[0]):
            block.live = float(words[0])
        else:
            problems.append("%s: unknown or empty field %r in the marker (after:, makes:, live:)"
                            % (block.where, field))
    for path in block.makes:
        if os.path.isabs(path) or ".." in path.split("/"):
            problems.append("%s: makes: %s must lie inside the scratch folder" % (block.where, path))


def load(source):
    """Every block of the docs, and the problems found reading them."""
    problems, blocks = [], []
    for page in pages(source):
        for block in read_blocks(source, page, problems):
            blocks.append(block)
            if block.info == "sh":
                if block.marker is None:
                    problems.append("%s: an sh block with no marker: put <!-- check NAME --> or "
                                    "<!-- no check: why --> on the line before it" % block.where)
                else:
                    parse_marker(block, problems)
            elif block.marker is not None:
                problems.append("%s: a marker before a block of %r, not sh" % (block.where, block.info))
            elif not block.info:
                problems.append("%s: a fenced block says what it holds: sh for commands, text for "
                                "output, json, ..." % block.where)
            else:
                for n, line in enumerate(block.text.split("\n")):
                    if COMMAND_LIKE.match(line):
                        problems.append("%s: line %d of this %s block reads as a command: make it an sh "
                                        "block with a marker" % (block.where, block.line + 1 + n, block.info))
    runnable = [b for b in blocks if b.name]
    by_name = {}
    for b in runnable:
        if b.name in by_name:
            problems.append("%s: the check name %r is taken by %s" % (b.where, b.name, by_name[b.name].where))
        by_name[b.name] = b
    for b in runnable:
        for a in b.after:
            if a not in by_name:
                problems.append("%s: after: no check named %r" % (b.where, a))
            elif by_name[a].live is not None:
                problems.append("%s: after: %r ends in the live show and cannot come before" % (b.where, a))
    for b in runnable:
        seen, stack = set(), list(b.after)
        while stack:
            a = stack.pop()
            if a == b.name:
                problems.append("%s: after: the blocks come round to %r again" % (b.where, b.name))
                break
            if a in seen or a not in by_name:
                continue
            seen.add(a)
            stack.extend(by_name[a].after)
    return blocks, runnable, by_name, problems


def command_list(source):
    _, runnable, _, _ = load(source)
    for b in runnable:
        print("%s %s" % (b.full_name, "live" if b.live is not None else "offline"))
    return 0


def command_check(source, registered_file=None):
    blocks, runnable, _, problems = load(source)
    if registered_file:
        with open(registered_file, encoding="utf-8") as f:
            registered = {line.split()[0] for line in f if line.strip()}
        for b in runnable:
            if b.full_name not in registered:
                problems.append("%s: the check %s is not registered with ctest: configure again "
                                "(cmake -S . -B build)" % (b.where, b.full_name))
    for p in problems:
        print("docs: " + p)
    shell = [b for b in blocks if b.info == "sh"]
    skipped = [b for b in shell if b.skip_reason is not None]
    print("docs: %d command blocks: %d run by a check of their own, %d marked as not runnable here"
          % (len(shell), len(runnable), len(skipped)))
    return 1 if problems else 0


def order(block, by_name):
    """The blocks to run, setup first, each once."""
    done, out = set(), []

    def visit(b):
        for a in b.after:
            if a not in done:
                done.add(a)
                visit(by_name[a])
        out.append(b)

    visit(block)
    return out


def prepare_scratch(source, build, player, name):
    base = os.path.join(build, "tests", "docs")
    scratch = os.path.join(base, "scratch", name)
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    for folder in COPIED:
        shutil.copytree(os.path.join(source, folder), os.path.join(scratch, folder), symlinks=True)
    for folder in STAND_INS:
        os.makedirs(os.path.join(scratch, folder))
        for entry in sorted(os.listdir(os.path.join(source, folder))):
            real = os.path.join(source, folder, entry)
            if os.path.isfile(real) and os.access(real, os.X_OK):
                stand_in = os.path.join(scratch, folder, entry)
                with open(stand_in, "w", encoding="utf-8") as f:
                    f.write('#!/bin/sh\nexec "%s" "$@"\n' % real)
                os.chmod(stand_in, 0o755)
    # Beside the scratch folder, not in it: each check has its own, as
    # checks run side by side.
    bin_dir = os.path.join(base, "scratch", name + ".bin")
    shutil.rmtree(bin_dir, ignore_errors=True)
    os.makedirs(bin_dir)
    os.symlink(player, os.path.join(bin_dir, "vantorix"))
    os.symlink(build, os.path.join(scratch, "build"))
    home = os.path.join(scratch, "home")
    os.makedirs(home)
    env = dict(os.environ)
    cache = env.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    env.pop("XDG_DATA_HOME", None)
    env.update(PATH=bin_dir + os.pathsep + env.get("PATH", ""), VANTORIX_SOURCE=source,
               VANTORIX_BUILD_DIR=build, VANTORIX=player, HOME=home, XDG_CACHE_HOME=cache)
    return scratch, bin_dir, env


def run_one(block, scratch, env, setup):
    """Runs one block; returns an error message or None."""
    label = ("setup %s (%s)" if setup else "%s (%s)") % (block.full_name, block.where)
    print("docs: running %s in %s:\n%s" % (label, scratch, block.text.rstrip()), flush=True)
    script = (("trap ':' TERM\n" if block.live is not None else "") + block.text)
    started = time.monotonic()
    proc = subprocess.Popen(["bash", "--noprofile", "--norc", "-e", "-o", "pipefail", "-c", script],
                            cwd=scratch, env=env, stdin=subprocess.DEVNULL, start_new_session=True)
    if block.live is None:
        status = proc.wait()
    else:
        try:
            status = proc.wait(timeout=block.live)
            return "%s: ended by itself (status %d) after %.1f s; the live show should still run at %g s" % (
                label, status, time.monotonic() - started, block.live)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGTERM)
            try:
                status = proc.wait(timeout=60)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
                return "%s: did not end within 60 s of SIGTERM" % label
    if status != 0:
        return "%s: failed with status %d" % (label, status)
    for path in block.makes:
        full = os.path.join(scratch, path)
        if os.path.isdir(full):
            if not os.listdir(full):
                return "%s: the folder %s it makes is empty" % (label, path)
        elif not os.path.isfile(full):
            return "%s: made no %s" % (label, path)
        elif os.path.getsize(full) == 0:
            return "%s: %s is empty" % (label, path)
    print("docs: %s passed in %.1f s" % (label, time.monotonic() - started), flush=True)
    return None


def command_run(source, build, player, full_name):
    _, runnable, by_name, problems = load(source)
    target = next((b for b in runnable if b.full_name == full_name), None)
    if target is None:
        print("docs: no check %s in the docs now (configure again: cmake -S . -B build)" % full_name)
        return 1
    if problems:
        print("docs: the docs' markers have problems (see docs.markers); running %s all the same" % full_name)
    scratch, bin_dir, env = prepare_scratch(source, os.path.abspath(build), os.path.abspath(player), target.full_name)
    for b in order(target, by_name):
        error = run_one(b, scratch, env, setup=b is not target)
        if error:
            print("docs: FAILED %s; the folder is kept as it was left" % error)
            return 1
    # A pack or an install leaves copies of the player (tens of MB) behind.
    shutil.rmtree(scratch)
    shutil.rmtree(bin_dir)
    return 0


def main(argv):
    if len(argv) >= 2 and argv[0] == "list":
        return command_list(argv[1])
    if len(argv) in (2, 3) and argv[0] == "check":
        return command_check(*argv[1:])
    if len(argv) == 5 and argv[0] == "run":
        return command_run(*argv[1:])
    print(__doc__.split("Usage:")[1], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
