#!/usr/bin/python3
"""Renders the guides that go into the program folder: each Markdown file given becomes
one HTML page in OUT (its name with .html), readable offline: the style is inside each
page, the pictures it shows are copied into OUT/images, and links between the guides
point to their pages. index.html lists them all.

    render-guides.py --version 10.1.0.0 --beside CHANGES.md OUT docs/user-guide.md ...

The guides are Markdown only. Fails, naming the file and line of each, on raw HTML (a
tag, an attribute, a comment), a link that is neither https:, mailto: nor one of the
guides' own pages or headings (a link to a page that is not shipped, a heading that is
not there, any other scheme), a link whose text names a Markdown file (it reads as the
guide's title or its page name instead), a Markdown file named in the text that the
reader cannot open (only the files given with --beside lie beside the program under
their own names), and a picture that is missing, not a .png or from the network.
Needs markdown-it-py (Debian package python3-markdown-it), which reads Markdown as
CommonMark with tables, as the pages are read online.
"""
import argparse
import html
import os
import re
import shutil
import sys

from markdown_it import MarkdownIt

STYLE = """
body { font-family: "Segoe UI", Meiryo, "Yu Gothic UI", sans-serif; font-size: 15px;
       line-height: 1.45; color: #1f2328; max-width: 60em; margin: 0 auto; padding: 1em 2em 3em; }
nav { font-size: 13px; border-bottom: 1px solid #d0d7de; padding-bottom: .4em; margin-bottom: 1em; }
h1, h2, h3 { line-height: 1.25; } h1 { font-size: 1.8em; } h2 { font-size: 1.4em; margin-top: 1.6em; }
h2, h1 { border-bottom: 1px solid #d0d7de; padding-bottom: .2em; }
code, pre { font-family: Consolas, "MS Gothic", monospace; font-size: 13px; background: #f3f4f6; }
code { padding: 0 .2em; } pre { padding: .6em .8em; overflow-x: auto; }
table { border-collapse: collapse; margin: .8em 0; }
th, td { border: 1px solid #d0d7de; padding: .3em .6em; vertical-align: top; text-align: left; }
th { background: #f6f8fa; }
img { max-width: 100%; }
blockquote { margin-left: 0; padding-left: 1em; border-left: 4px solid #d0d7de; color: #444; }
"""

PAGE = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{title}</title>
<style>{style}</style>
</head>
<body>
<nav><a href="index.html">VRNCreator {version}: all guides</a></nav>
{body}
</body>
</html>
"""


def heading_id(text):
    """The anchor a heading gets where the Markdown is read online: lower case, anything
    but letters, digits, blanks, '-' and '_' dropped, each blank a '-'."""
    return re.sub(r"[^\w\- ]", "", text.strip().lower()).replace(" ", "-")


def plain_text(inline):
    """The text of an inline token as a reader sees it: words and code, no markup."""
    return "".join(c.content for c in inline.children or [] if c.type in ("text", "code_inline"))


SCHEME = re.compile(r"^[a-zA-Z][a-zA-Z0-9+.-]*:")
# Where a guide may link out: a web page over TLS, a mail address. Nothing runs or loads.
LINK_SCHEMES = ("https:", "mailto:")
# A Markdown file's name ("log.md", "docs/architecture.md").
MARKDOWN_NAME = re.compile(r"[\w./\\-]*\w\.md\b")


def inline_lines(inline):
    """Each child of an inline token with the line it starts on (1-based). Line breaks are
    children of their own, but a code span or a tag may run over a line end too: those
    are counted in the paragraph's source."""
    raw = inline.content
    line = inline.map[0] + 1 if inline.map else 0
    at = 0
    for child in inline.children or []:
        yield child, line
        if child.type in ("softbreak", "hardbreak"):
            line += 1
            at = raw.find("\n", at) + 1
        elif child.type == "code_inline":
            start = raw.find(child.markup, at)
            end = raw.find(child.markup, start + len(child.markup)) + len(child.markup)
            if start >= 0 and end > start:
                line += raw.count("\n", start, end)
                at = end
        elif child.type == "html_inline":
            line += child.content.count("\n")


class Guides:
    def __init__(self, out, sources, beside):
        self.out = out
        self.pages = {os.path.abspath(s): os.path.splitext(os.path.basename(s))[0] + ".html" for s in sources}
        self.beside = set(beside)
        self.images = {}     # name in images/ -> source path
        self.links = []      # (where, page, target page, anchor) to check once all are rendered
        self.problems = []

    def problem(self, source, line, text):
        self.problems.append(f"{os.path.relpath(source)}:{line}: {text}")

    def link(self, source, line, href):
        if SCHEME.match(href):
            if not href.lower().startswith(LINK_SCHEMES):
                self.problem(source, line, f"links to {href}: a guide links only to https:, mailto: and the guides")
            return href
        path, _, anchor = href.partition("#")
        if not path:
            target = self.pages[source]
        else:
            target = self.pages.get(os.path.normpath(os.path.join(os.path.dirname(source), path)))
            if target is None:
                self.problem(source, line, f"links to {path}, which is not one of the guides")
                return href
        self.links.append((f"{os.path.relpath(source)}:{line}", target, anchor))
        return target + ("#" + anchor if anchor else "")

    def image(self, source, line, src):
        if SCHEME.match(src):
            self.problem(source, line, f"shows {src}, which would need the network")
            return src
        path = os.path.normpath(os.path.join(os.path.dirname(source), src))
        name = os.path.basename(path)
        if not os.path.isfile(path):
            self.problem(source, line, f"shows {src}, which is missing")
        elif not name.endswith(".png"):
            # The uninstaller removes the pictures as images\*.png.
            self.problem(source, line, f"shows {src}, which is not a .png")
        elif self.images.setdefault(name, path) != path:
            self.problem(source, line, f"two pictures named {name}")
        return "images/" + name

    def names(self, source, line, text, in_link):
        """Markdown files named in `text`: a link's text reads as the guide's title or page
        name; elsewhere only a file that lies beside the program may be named."""
        for name in MARKDOWN_NAME.findall(text):
            if in_link:
                self.problem(source, line, f"a link reads \"{text}\": name the guide by its title, not its file")
            elif name not in self.beside:
                self.problem(source, line, f"names {name}, which the reader does not have")

    def render(self, source, version):
        with open(source, encoding="utf-8") as f:
            text = f.read()
        # Raw HTML is read as HTML only to be refused.
        for token in MarkdownIt("commonmark", {"html": True}).enable("table").parse(text):
            if token.type == "html_block":
                first = token.content.strip().splitlines()[0]
                self.problem(source, token.map[0] + 1, f"raw HTML {first!r}: the guides are Markdown only")
            for child, line in inline_lines(token) if token.type == "inline" else ():
                if child.type == "html_inline":
                    self.problem(source, line, f"raw HTML {child.content!r}: the guides are Markdown only")
        # The page itself is rendered with HTML off: a tag could only show as text.
        md = MarkdownIt("commonmark", {"html": False}).enable("table")
        # Every link reaches the check below, which alone decides what a guide may link to.
        md.validateLink = lambda url: True
        tokens = md.parse(text)
        used = {}
        for i, token in enumerate(tokens):
            if token.type in ("code_block", "fence"):
                first = token.map[0] + 1 + (token.type == "fence")
                for n, code_line in enumerate(token.content.splitlines()):
                    self.names(source, first + n, code_line, False)
            if token.type == "heading_open":
                # Repeated headings get "-1", "-2", ... as online.
                anchor = heading_id(plain_text(tokens[i + 1]))
                count = used.get(anchor, 0)
                used[anchor] = count + 1
                token.attrSet("id", anchor if count == 0 else f"{anchor}-{count}")
            in_link = False
            for child, line in inline_lines(token) if token.type == "inline" else ():
                if child.type == "link_open":
                    in_link = True
                    child.attrSet("href", self.link(source, line, child.attrGet("href")))
                elif child.type == "link_close":
                    in_link = False
                elif child.type == "image":
                    child.attrSet("src", self.image(source, line, child.attrGet("src")))
                elif child.type in ("text", "code_inline"):
                    self.names(source, line, child.content, in_link)
        body = md.renderer.render(tokens, md.options, {})
        title = next((plain_text(tokens[i + 1]) for i, t in enumerate(tokens) if t.tag == "h1"), os.path.basename(source))
        page = PAGE.format(title=html.escape(title), style=STYLE, version=version, body=body)
        with open(os.path.join(self.out, self.pages[source]), "w", encoding="utf-8", newline="\n") as f:
            f.write(page)
        return title, page

    def check_anchors(self, rendered):
        ids = {name: set(re.findall(r'\sid="([^"]+)"', page)) for name, page in rendered.items()}
        for where, target, anchor in self.links:
            if anchor and anchor not in ids[target]:
                self.problems.append(f"{where}: links to {target}#{anchor}, a heading that is not there")
        for name, page in rendered.items():
            for tag in re.findall(r"<(?:link|script)\b[^>]*>", page):
                self.problems.append(f"{name}: {tag} (the guides load nothing)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--version", required=True)
    parser.add_argument("--beside", action="append", default=[], metavar="NAME",
                        help="a Markdown file that lies beside the program under this name")
    parser.add_argument("out")
    parser.add_argument("sources", nargs="+")
    args = parser.parse_args()

    if os.path.isdir(args.out):
        shutil.rmtree(args.out)
    os.makedirs(os.path.join(args.out, "images"))
    guides = Guides(args.out, args.sources, args.beside)
    rendered, titles = {}, []
    for source in args.sources:
        source = os.path.abspath(source)
        title, page = guides.render(source, args.version)
        rendered[guides.pages[source]] = page
        titles.append((guides.pages[source], title))
    guides.check_anchors(rendered)
    if guides.problems:
        sys.exit("render-guides: " + "\n  ".join([""] + guides.problems))

    for name, path in sorted(guides.images.items()):
        shutil.copyfile(path, os.path.join(args.out, "images", name))
    items = "\n".join(f'<li><a href="{name}">{html.escape(title)}</a></li>' for name, title in titles)
    body = f"<h1>VRNCreator {args.version}: guides</h1>\n<ul>\n{items}\n</ul>"
    with open(os.path.join(args.out, "index.html"), "w", encoding="utf-8", newline="\n") as f:
        f.write(PAGE.format(title="VRNCreator guides", style=STYLE, version=args.version, body=body))


if __name__ == "__main__":
    main()
