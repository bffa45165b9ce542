#!/usr/bin/python3
# The fonts of the game's languages: the Chinese, Japanese and Korean font subsets made from the catalogues, and the check that every character has a glyph.
"""Usage:
  catalogue_fonts.py subset FONT.ttc INDEX LANG.po OUT.otf
      OUT.otf: face INDEX of FONT.ttc, holding only printable ASCII and the
      characters of LANG.po's translations.
  catalogue_fonts.py check DEJAVU.ttf PO_DIR FONT_DIR LANG...
      Fails unless the game can draw every translation of every LANG: each
      text whose characters DejaVu all has is drawn with DejaVu, any other
      with the language's subset FONT_DIR/NotoSansCJK-Bold-LANG.otf, which
      must then have all of them.
"""
import ast
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

ASCII = "".join(chr(c) for c in range(0x20, 0x7F))


def translations(po_path):
    """The msgstr texts of a .po file (the header left out)."""
    texts, key, parts = [], None, []

    def flush():
        if key is not None and key.startswith("msgstr"):
            text = "".join(parts)
            if text and not text.startswith("Project-Id-Version:"):
                texts.append(text)

    with open(po_path, encoding="utf-8") as po:
        for line in po:
            line = line.strip()
            if line.startswith('"'):
                parts.append(ast.literal_eval(line))
            elif line.startswith(("msgid", "msgstr", "msgctxt")) and " " in line:
                flush()
                key, value = line.split(" ", 1)
                parts = [ast.literal_eval(value)]
            else:
                flush()
                key, parts = None, []
    flush()
    return texts


def cmap(path):
    return set(TTFont(path)["cmap"].getBestCmap())


def make_subset(ttc, index, po_path, out):
    chars = set(ASCII)
    for text in translations(po_path):
        chars.update(c for c in text if c != "\n")
    options = subset.Options()
    options.font_number = int(index)
    # The names kept whole: they carry the font's copyright and licence.
    options.name_IDs = ["*"]
    options.notdef_outline = True
    font = subset.load_font(ttc, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in chars])
    subsetter.subset(font)
    subset.save_font(font, out, options)


def check(dejavu, po_dir, font_dir, languages):
    latin = cmap(dejavu)
    failures = []
    for language in languages:
        own = None
        for text in translations(f"{po_dir}/{language}.po"):
            drawn = [c for c in text if c != "\n"]
            if all(ord(c) in latin for c in drawn):
                continue
            if own is None:
                try:
                    own = cmap(f"{font_dir}/NotoSansCJK-Bold-{language}.otf")
                except OSError:
                    own = set()
            missing = sorted({c for c in drawn if ord(c) not in own})
            if missing:
                failures.append(f"{language}: no glyph for {' '.join(missing)} in {text!r}")
    for failure in failures:
        print(failure, file=sys.stderr)
    return not failures


def main(args):
    if len(args) == 5 and args[0] == "subset":
        make_subset(*args[1:])
        return 0
    if len(args) >= 4 and args[0] == "check":
        return 0 if check(args[1], args[2], args[3], args[4:]) else 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
