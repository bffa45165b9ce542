#!/usr/bin/env python3
# Writes the web page's own texts in every language (texts.js) from the game's compiled catalogues: each text shell.js marks with tr().
"""Usage: page_texts.py OUTPUT LOCALE_DIR LINGUAS SHELL_JS

LOCALE_DIR holds <code>/LC_MESSAGES/snake3.mo for each code of LINGUAS.
OUTPUT defines self.snake3Texts = {code: {English: translation}}, only for
the texts shell.js marks as tr('…') or tr("…"), sorted, so that two builds
write the same bytes."""
import gettext
import json
import os
import re
import sys


def marked_texts(script):
    texts = []
    for quote, body in re.findall(r"""\btr\((['"])((?:\\.|(?!\1).)*)\1\)""", script):
        texts.append(re.sub(r"\\(.)", r"\1", body))
    return sorted(set(texts))


def main(output, locale_dir, linguas, shell_js):
    with open(shell_js, encoding="utf-8") as f:
        texts = marked_texts(f.read())
    with open(linguas, encoding="utf-8") as f:
        codes = [line.strip() for line in f if re.fullmatch(r"[A-Za-z_]+", line.strip())]
    table = {}
    for code in codes:
        with open(os.path.join(locale_dir, code, "LC_MESSAGES", "snake3.mo"), "rb") as f:
            catalogue = gettext.GNUTranslations(f)
        table[code] = {text: catalogue.gettext(text) for text in texts if catalogue.gettext(text) != text}
    body = json.dumps(table, ensure_ascii=False, sort_keys=True, separators=(",", ":"))
    with open(output + ".new", "w", encoding="utf-8") as f:
        f.write("// The page's own texts in the game's languages, made by tools/page_texts.py from the catalogues.\n")
        f.write("self.snake3Texts = " + body + ";\n")
    os.replace(output + ".new", output)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
