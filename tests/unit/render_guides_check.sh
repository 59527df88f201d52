#!/usr/bin/env bash
# scripts/render-guides.py on two small guides: what a guide may hold renders, and each
# planted line that could run, load or point at something the service PC does not hold
# fails the rendering, naming the guide and the line. No Wine.
#   render_guides_check.sh <source folder>
set -uo pipefail
src=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
render() {  # the guides of the scratch folder, CHANGES.md lying beside the program
  /usr/bin/python3 "$src/scripts/render-guides.py" --version 1.0 --beside CHANGES.md "$scratch/out" \
    "$scratch/guide.md" "$scratch/other.md" 2>&1
}
cat >"$scratch/other.md" <<'MD'
# Other guide

## Heading there
MD
# Lines 1-8; a planted line is line 9, in the paragraph of the code span over a line end
# (so the line is counted past it).
base='# Guide

Links out: [site](https://example.com/a?b=1#c), [mail](mailto:service@example.com),
<https://example.com/auto>. Within: [the other guide](other.md),
[its heading](other.md#heading-there), [this page](#guide).
The release notes lie beside the program as `CHANGES.md`.
A code span that runs over `the end of
a line` and a placeholder \<folder\> written as text.'
printf '%s\n' "$base" >"$scratch/guide.md"
if ! out=$(render); then
  echo "FAIL: the plain guides were refused:"; echo "$out"; exit 1
fi
grep -q 'href="other.html#heading-there"' "$scratch/out/guide.html" || { echo "FAIL: no link to the other page"; exit 1; }

status=0
# Each case: the planted line 9, and what the message must say besides "guide.md:9:".
while IFS='|' read -r planted says; do
  printf '%s\n%s\n' "$base" "$planted" >"$scratch/guide.md"
  if out=$(render); then
    echo "FAIL: rendered with line 9: $planted"; status=1
  elif ! grep -qF "guide.md:9: $says" <<<"$out"; then
    echo "FAIL: line 9 ($planted) not named with \"$says\":"; echo "$out"; status=1
  fi
done <<'CASES'
A picture from the web: <img src="https://example.com/track.png">|raw HTML '<img src="https://example.com/track.png">'
Press <b onclick="fetch('https://example.com')">here</b>.|raw HTML '<b onclick=
<a href="javascript:alert(1)">Open</a> the folder.|raw HTML '<a href="javascript:alert(1)">'
<div onclick="alert(1)">a block of HTML</div>|raw HTML '<div onclick="alert(1)">a block of HTML</div>'
<!-- a comment -->|raw HTML '<!-- a comment -->'
[Open](javascript:alert(1))|links to javascript:alert(1)
[Open](JavaScript:alert(1))|links to JavaScript:alert(1)
[The site](http://example.com)|links to http://example.com
[The disk](file:///C:/Windows)|links to file:///C:/Windows
[Data](data:text/html;base64,PHNjcmlwdD4=)|links to data:text/html
[The design](architecture.md)|links to architecture.md, which is not one of the guides
[A heading](other.md#not-there)|links to other.html#not-there, a heading that is not there
See [other.md](other.md).|a link reads "other.md"
See `docs/architecture.md` of the source.|names docs/architecture.md
See the log.md guide.|names log.md
![A picture](https://example.com/a.png)|shows https://example.com/a.png, which would need the network
CASES
exit $status
