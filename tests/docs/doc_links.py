#!/usr/bin/python3
"""Every link of README.md and docs/ (their pages, their pictures, their
headings) leads somewhere.

Checks Markdown links and images, [text](target) and ![alt](target), and
HTML <img src> and <a href> in README.md, docs/*.md and docs/gallery/*.md:
a relative target must be a file or folder of the clone, and a #heading
(on the same page or another) must be one of that page's headings, by the
anchors GitHub makes of them. Links to the web (http:, https:, mailto:) are
not fetched.

Usage: doc_links.py SOURCE
"""
import os
import re
import sys
import urllib.parse

LINK = re.compile(r"!?\[(?:[^\]\[]|\[[^\]]*\])*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
HTML = re.compile(r"<(?:img|a)\b[^>]*?\b(?:src|href)=\"([^\"]+)\"", re.I)
HEADING = re.compile(r"^ {0,3}(#{1,6})\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^\s*(`{3,}|~{3,})")


def pages(source):
    found = ["README.md"]
    for folder in ("docs", "docs/gallery"):
        full = os.path.join(source, folder)
        if os.path.isdir(full):
            found += sorted(folder + "/" + f for f in os.listdir(full) if f.endswith(".md"))
    return found


def outside_fences(text):
    """The page's lines outside fenced blocks, numbered."""
    fence = None
    for number, line in enumerate(text.split("\n"), 1):
        m = FENCE.match(line)
        if fence:
            if m and m.group(1)[0] == fence[0] and len(m.group(1)) >= len(fence):
                fence = None
        elif m:
            fence = m.group(1)
        else:
            yield number, line


def prose_lines(text):
    """Lines outside fenced blocks, with inline code blanked."""
    for number, line in outside_fences(text):
        yield number, re.sub(r"`[^`]*`", lambda c: " " * len(c.group(0)), line)


def slug(heading):
    """GitHub's anchor for a heading."""
    text = re.sub(r"<[^>]+>", "", heading)
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = text.replace("`", "").strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path, cache):
    if path not in cache:
        found, counts = set(), {}
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for _, line in outside_fences(text):
            h = HEADING.match(line)
            if h:
                base = slug(h.group(2))
                n = counts.get(base, 0)
                counts[base] = n + 1
                found.add(base if n == 0 else "%s-%d" % (base, n))
        found.update(re.findall(r"<a\s+(?:name|id)=\"([^\"]+)\"", text))
        cache[path] = found
    return cache[path]


def check_page(source, page, cache, problems):
    with open(os.path.join(source, page), encoding="utf-8") as f:
        text = f.read()
    count = 0
    for number, line in prose_lines(text):
        for target in LINK.findall(line) + HTML.findall(line):
            count += 1
            where = "%s:%d: %s" % (page, number, target)
            if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
                continue
            path, _, fragment = target.partition("#")
            path = urllib.parse.unquote(path)
            if path:
                resolved = os.path.normpath(os.path.join(os.path.dirname(page), path))
                if resolved.startswith(".."):
                    problems.append("%s leads out of the clone" % where)
                    continue
                full = os.path.join(source, resolved)
                if not os.path.exists(full):
                    problems.append("%s: no such file" % where)
                    continue
            else:
                full = os.path.join(source, page)
            if fragment:
                if not full.endswith(".md"):
                    problems.append("%s: a #heading on a file that is not a Markdown page" % where)
                elif urllib.parse.unquote(fragment) not in anchors(full, cache):
                    problems.append("%s: %s has no heading with the anchor #%s" % (
                        where, os.path.relpath(full, source), fragment))
    return count


def main(argv):
    if len(argv) != 1:
        print(__doc__.split("Usage:")[1].strip(), file=sys.stderr)
        return 2
    source = argv[0]
    problems, cache, count = [], {}, 0
    for page in pages(source):
        count += check_page(source, page, cache, problems)
    for p in problems:
        print("docs: " + p)
    print("docs: %d links on %d pages, %d that lead nowhere" % (count, len(pages(source)), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
