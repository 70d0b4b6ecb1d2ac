#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The faces write no text of the viewer of their own: every Spanish string
# literal in the desktop's and the page's sources (C++ and JavaScript) is a
# widget's caption, name or markup listed in the allow-list beside this
# script; the viewer's texts come from src/app/texts. A literal is taken for
# Spanish when it holds a letter or a sign only Spanish uses here (an
# accent, ñ, ¿, ¡, « or ») or a Spanish word of the viewer's.
#
#   face_texts.py ROOT ALLOWED
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
allowed_file = pathlib.Path(sys.argv[2])
allowed = set()
for line in allowed_file.read_text(encoding='utf-8').splitlines():
    if line and not line.startswith('#'):
        allowed.add(line)

SPANISH_SIGNS = re.compile('[áéíóúÁÉÍÓÚñÑ¿¡«»]')
SPANISH_WORDS = re.compile(r'\b(el|la|los|las|del|por|para|una?|que|se|de|es|paso|fila|arista|aristas|vértices?|'
                           r'dentro|recortad[ao]|rechazada|omitida|ninguno|izquierdo|derecho|inferior|superior|'
                           r'frontal|trasero|ventana|ojo|modelo|eje|volumen|proyectores|redibujado|guardar|imagen|'
                           r'traza|etapa|aviso|nada|tras|mundo|matriz|columna|resultado|entrada|salida|abrir|abriendo|archivo|salir|'
                           r'ver|hay|memoria|suficiente|cancelar|aceptar|ajustar|inicial|perspectiva|paralela)\b',
                           re.IGNORECASE)
# A literal: "..." or '...' (JavaScript), with backslash escapes, on one line.
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"|\'((?:[^\'\\\n]|\\.)*)\'')


def code_lines(text):
    """The lines of `text` with // comments cut (not inside a literal)."""
    for number, line in enumerate(text.splitlines(), 1):
        out, quote, i = [], None, 0
        while i < len(line):
            c = line[i]
            if quote:
                out.append(c)
                if c == '\\' and i + 1 < len(line):
                    out.append(line[i + 1])
                    i += 1
                elif c == quote:
                    quote = None
            elif c in '"\'`':
                quote = c
                out.append(c)
            elif line.startswith('//', i):
                break
            else:
                out.append(c)
            i += 1
        yield number, ''.join(out)


found = []
for folder, patterns in (('src/ui', ('*.cpp', '*.h')), ('web', ('*.cpp', '*.h', '*.js'))):
    for pattern in patterns:
        for path in sorted((root / folder).glob(pattern)):
            in_block_comment = False
            for number, line in code_lines(path.read_text(encoding='utf-8')):
                if in_block_comment:
                    if '*/' not in line:
                        continue
                    line = line.split('*/', 1)[1]
                    in_block_comment = False
                if line.lstrip().startswith('/*') or line.lstrip().startswith('*'):
                    in_block_comment = '*/' not in line
                    continue
                for m in LITERAL.finditer(line):
                    text = m.group(1) if m.group(1) is not None else m.group(2)
                    if text is None or not (SPANISH_SIGNS.search(text) or SPANISH_WORDS.search(text)):
                        continue
                    if text not in allowed:
                        found.append(f'{path.relative_to(root)}:{number}: {text}')

if found:
    print('Spanish texts written in a face, not read from src/app/texts (or add a widget caption to '
          f'{allowed_file.name}):')
    print('\n'.join(found))
    sys.exit(1)
