#!/usr/bin/python3
"""Renders the guides that go into the program folder: each Markdown file given becomes
one HTML page in OUT (its name with .html), readable offline: the style is inside each
page, the pictures it shows are copied into OUT/images, and links between the guides
point to their pages. index.html lists them all.

    render-guides.py --version 10.1.0.0 OUT docs/user-guide.md ... CHANGES.md

Fails, naming each, on a link to a file that is not one of the guides, a link to a
heading that is not there, a picture that is missing or not a .png, or a resource from
the network.
Needs markdown-it-py (Debian package python3-markdown-it), which reads Markdown as\nCommonMark with tables, as the pages are read online.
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


class Guides:
    def __init__(self, out, sources):
        self.out = out
        self.pages = {os.path.abspath(s): os.path.splitext(os.path.basename(s))[0] + ".html" for s in sources}
        self.images = {}     # name in images/ -> source path
        self.links = []      # (page, target page, anchor) to check once all are rendered
        self.problems = []

    def link(self, source, href):
        if re.match(r"^[a-zA-Z][a-zA-Z0-9+.-]*:", href):
            return href  # a link out (mailto:, https:); no resource is loaded from it
        path, _, anchor = href.partition("#")
        if not path:
            target = self.pages[source]
        else:
            target = self.pages.get(os.path.normpath(os.path.join(os.path.dirname(source), path)))
            if target is None:
                self.problems.append(f"{os.path.relpath(source)}: links to {path}, which is not one of the guides")
                return href
        self.links.append((self.pages[source], target, anchor))
        return target + ("#" + anchor if anchor else "")

    def image(self, source, src):
        if re.match(r"^[a-zA-Z][a-zA-Z0-9+.-]*:", src):
            self.problems.append(f"{os.path.relpath(source)}: shows {src}, which would need the network")
            return src
        path = os.path.normpath(os.path.join(os.path.dirname(source), src))
        name = os.path.basename(path)
        if not os.path.isfile(path):
            self.problems.append(f"{os.path.relpath(source)}: shows {src}, which is missing")
        elif not name.endswith(".png"):
            # The uninstaller removes the pictures as images\*.png.
            self.problems.append(f"{os.path.relpath(source)}: shows {src}, which is not a .png")
        elif self.images.setdefault(name, path) != path:
            self.problems.append(f"{os.path.relpath(source)}: two pictures named {name}")
        return "images/" + name

    def render(self, source, version):
        with open(source, encoding="utf-8") as f:
            text = f.read()
        md = MarkdownIt("commonmark", {"html": True}).enable("table")
        tokens = md.parse(text)
        used = {}
        for i, token in enumerate(tokens):
            if token.type == "heading_open":
                # Repeated headings get "-1", "-2", ... as online.
                anchor = heading_id(plain_text(tokens[i + 1]))
                count = used.get(anchor, 0)
                used[anchor] = count + 1
                token.attrSet("id", anchor if count == 0 else f"{anchor}-{count}")
            for child in token.children or []:
                if child.type == "link_open":
                    child.attrSet("href", self.link(source, child.attrGet("href")))
                elif child.type == "image":
                    child.attrSet("src", self.image(source, child.attrGet("src")))
        body = md.renderer.render(tokens, md.options, {})
        title = next((plain_text(tokens[i + 1]) for i, t in enumerate(tokens) if t.tag == "h1"), os.path.basename(source))
        page = PAGE.format(title=html.escape(title), style=STYLE, version=version, body=body)
        with open(os.path.join(self.out, self.pages[source]), "w", encoding="utf-8", newline="\n") as f:
            f.write(page)
        return title, page

    def check_anchors(self, rendered):
        ids = {name: set(re.findall(r'\sid="([^"]+)"', page)) for name, page in rendered.items()}
        for page, target, anchor in self.links:
            if anchor and anchor not in ids[target]:
                self.problems.append(f"{page}: links to {target}#{anchor}, a heading that is not there")
        for name, page in rendered.items():
            for tag in re.findall(r"<(?:link|script)\b[^>]*>", page):
                self.problems.append(f"{name}: {tag} (the guides load nothing)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--version", required=True)
    parser.add_argument("out")
    parser.add_argument("sources", nargs="+")
    args = parser.parse_args()

    if os.path.isdir(args.out):
        shutil.rmtree(args.out)
    os.makedirs(os.path.join(args.out, "images"))
    guides = Guides(args.out, args.sources)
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
