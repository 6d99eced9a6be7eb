#!/usr/bin/env python3
"""Reads the example crate's generated docs the way a reader meets them.

For several wrappers it finds the item's description block in the HTML and
checks that the wrapper's own doc comment comes first, and that the last
paragraph is the sentence naming the C function, with the name in code font
as the text of a link to the manual page on the configured host.

    tests/docs/check_html.py            builds the docs (cargo doc), checks
    tests/docs/check_html.py DOC_DIR    checks docs already built there
"""

import os
import subprocess
import sys
import urllib.parse
from html.parser import HTMLParser
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
CRATE = "quillax_example"
HOST = os.environ.get("QUILLAX_MANUAL_HOST") or "www.quillax.org"

# (page, item id or None for the page's own item, C name, start of each
# paragraph of the wrapper's own docs; empty when it has none)
CASES = [
    ("fn.strlen.html", None, "strlen", ["Length of a C string in bytes"]),
    ("fn.error_message.html", None, "strerror", []),
    ("fn.is_ascii.html", None, "isascii", ["Whether c is a 7-bit ASCII code."]),
    # Own docs with a section: the sentence comes after all of it.
    ("fn.parse_long.html", None, "strtol",
     ["Reads a whole string as a number", "Panics", "If base is neither"]),
    ("fn.copy_raw.html", None, "memcpy", ["Copies n bytes", "Safety", "Both must be"]),
    ("fn.compare_prefix.html", None, "strncmp", ["Compares at most n bytes"]),
    # Raw identifiers keep their `r#`.
    ("fn.type.html", None, "r#type", ["Kind of a file as the type bits"]),
    ("fn.yield.html", None, "r#yield", ["Lets other threads run first."]),
    # Methods, a trait implementation's among them.
    ("struct.File.html", "method.open", "fopen", ["Opens path with a C mode string"]),
    ("struct.File.html", "method.close", "fclose", ["Closes the stream"]),
    ("struct.File.html", "method.write", "fwrite", []),
    ("struct.File.html", "method.flush", "fflush", ["Hands buffered output"]),
    ("struct.Bytes.html", "method.compare", "memcmp", ["Compares the common prefix"]),
    ("struct.Pattern.html", "method.match", "fnmatch", ["Whether name matches"]),
    # A name that is not ASCII.
    ("struct.File.html", "method.size", "größe",
     ["Size of the file in bytes.", "The C name is not ASCII"]),
]

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
        "meta", "source", "track", "wbr"}


class Node:
    def __init__(self, tag, attrs, parent):
        self.tag = tag
        self.attrs = dict(attrs)
        self.parent = parent
        self.children = []  # Node or str

    def classes(self):
        return (self.attrs.get("class") or "").split()

    def text(self):
        # Without the `§` anchors rustdoc puts before headings.
        return "".join(c if isinstance(c, str) else c.text() for c in self.children
                       if isinstance(c, str) or "doc-anchor" not in c.classes())

    def elements(self):
        return [c for c in self.children if isinstance(c, Node)]

    def walk(self):
        yield self
        for c in self.elements():
            yield from c.walk()

    def find(self, pred):
        return next((n for n in self.walk() if pred(n)), None)


class TreeBuilder(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.root = Node("#root", [], None)
        self.cur = self.root

    def handle_starttag(self, tag, attrs):
        node = Node(tag, attrs, self.cur)
        self.cur.children.append(node)
        if tag not in VOID:
            self.cur = node

    def handle_startendtag(self, tag, attrs):
        self.cur.children.append(Node(tag, attrs, self.cur))

    def handle_endtag(self, tag):
        n = self.cur
        while n is not self.root and n.tag != tag:
            n = n.parent
        if n is not self.root:
            self.cur = n.parent

    def handle_data(self, data):
        self.cur.children.append(data)


def parse(path):
    b = TreeBuilder()
    b.feed(path.read_text(encoding="utf-8"))
    b.close()
    return b.root


def docblock(root, item):
    """The description block of the page's item, or of the item `item`."""
    if item is None:
        top = root.find(lambda n: n.tag == "details" and "top-doc" in n.classes())
    else:
        anchor = root.find(lambda n: n.attrs.get("id") == item)
        if anchor is None:
            return None
        top = anchor
        while top is not None and top.tag != "details":
            top = top.parent
    if top is None:
        return None
    return next((c for c in top.elements()
                 if c.tag == "div" and "docblock" in c.classes()), None)


def norm(s):
    return " ".join(s.split())


def check(doc_dir, page, item, cname, own):
    """Returns a list of problems; empty when the item reads right."""
    where = f"{page}" + (f"#{item}" if item else "")
    block = docblock(parse(doc_dir / page), item)
    if block is None:
        return [f"{where}: no description block"]
    blocks = block.elements()
    problems = []
    if len(blocks) != len(own) + 1:
        problems.append(f"{where}: {len(blocks)} blocks, expected {len(own)} of its own "
                        f"and the sentence: {[norm(b.text())[:40] for b in blocks]}")
    for b, start in zip(blocks, own):
        if not norm(b.text()).startswith(start):
            problems.append(f"{where}: a block of its own reads {norm(b.text())[:60]!r}, "
                            f"expected it to start with {start!r}")
    if not blocks:
        return problems
    last = blocks[-1]
    if last.tag != "p" or norm(last.text()) != f"This corresponds to {cname}.":
        problems.append(f"{where}: last block is <{last.tag}> {norm(last.text())!r}, "
                        f"expected the sentence for {cname}")
        return problems
    links = [n for n in last.walk() if n.tag == "a"]
    if len(links) != 1:
        return problems + [f"{where}: {len(links)} links in the sentence"]
    link = links[0]
    href = link.attrs.get("href", "")
    want = f"https://{HOST}/docs/manmaster/man3/{cname}.html"
    # rustdoc percent-encodes non-ASCII in hrefs and keeps `#` as it is; a
    # browser resolves the encoded form to the same address.
    if urllib.parse.unquote(href) != want:
        problems.append(f"{where}: link target {href!r}, expected {want!r}")
    code = link.elements()
    if (len(code) != 1 or code[0].tag != "code" or code[0].text() != cname
            or norm(link.text()) != cname):
        problems.append(f"{where}: link text is not `{cname}` in code font: "
                        f"{[(c.tag, c.text()) for c in code]}")
    if href != want:
        print(f"  note: {where}: href as rendered: {href}")
    return problems


def build_docs():
    target = Path(os.environ.get("CARGO_TARGET_DIR") or ROOT / "example" / "target")
    subprocess.run(["cargo", "doc", "--no-deps", "--quiet"], cwd=ROOT / "example", check=True)
    return target / "doc" / CRATE


def main():
    doc_dir = Path(sys.argv[1]) if len(sys.argv) > 1 else build_docs()
    failed = 0
    for page, item, cname, own in CASES:
        problems = check(doc_dir, page, item, cname, own)
        for p in problems:
            print(f"FAIL {p}")
        failed += bool(problems)
    print(f"docs: {len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
