#!/usr/bin/env python3
"""Makes data/StarterContents.txt: a small starter library in the Media Record Format,
picked by votes from the station snapshot (working stations with https URLs only)."""
import gzip
import html
import re
import sys
import xml.etree.ElementTree as ET

TOPICS = [
    (("Radio", "Jazz"), "jazz"),
    (("Radio", "Classical"), "classical"),
    (("Radio", "Rock"), "rock"),
    (("Radio", "Pop"), "pop"),
    (("News",), "news"),
]
PER_TOPIC = 5


def main(src, dst):
    stations = []
    with gzip.open(src, "rb") as f:
        for _, el in ET.iterparse(f):
            if el.tag != "station":
                continue
            a = el.attrib
            url = a.get("url", "")
            name = " ".join(a.get("name", "").split())
            # direct streams only: a playlist URL is not something the player opens itself
            direct = not url.lower().split("?")[0].endswith((".pls", ".m3u", ".asx"))
            if url.startswith("https://") and direct and a.get("lastcheckok") == "1" and name and "," not in name:
                tags = [t.strip().lower() for t in a.get("tags", "").split(",")]
                stations.append((int(a.get("votes", "0") or 0), name, url, tags))
            el.clear()
    stations.sort(key=lambda s: (-s[0], s[1]))
    used_urls, used_names = set(), set()
    out = ["", "// Korvo Media List", "", "// Media Record Format 0.1", "// See MediaRecordFormat.txt for definitions."]
    first = True
    for topic, tag in TOPICS:
        picked = 0
        for votes, name, url, tags in stations:
            if picked == PER_TOPIC:
                break
            if tag not in tags or url in used_urls or name.lower() in used_names:
                continue
            used_urls.add(url)
            used_names.add(name.lower())
            out += ["0", "AUDU", "6", ",".join(topic)]
            if first:  # one favourite so the Favorites view is not empty
                out += ["7", "yes"]
                first = False
            out += ["10", name, "11", url, ""]
            picked += 1
    with open(dst, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
