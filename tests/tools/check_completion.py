#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The renderer's bash completion against its --help and its option table.

    check_completion.py RENDERER GENERATOR COMPLETION_FILE

The completion file must be what the generator makes from the option table
(run `cmake --build build --target update-completion` after changing it); its
options must be those --help lists, with a --name= form for each that --help
shows with one value; its formats, stages and presets those the renderer takes
(as its usage errors list them) and --help names. Where bash-completion is installed,
bash is asked what it offers.
"""
import os
import re
import subprocess
import sys

renderer, generator, completion = sys.argv[1:4]
failures = 0


def check(condition, what):
    global failures
    if condition:
        print(f"ok   {what}")
    else:
        print(f"FAIL {what}", file=sys.stderr)
        failures += 1


with open(completion, encoding="utf-8") as f:
    script = f.read()
generated = subprocess.run([generator], capture_output=True, text=True, check=True).stdout
check(script == generated, f"{completion} is what the option table makes (update-completion writes it)")

help_text = subprocess.run([renderer, "--help"], capture_output=True, text=True, check=True).stdout
# The options --help lists: "  -o, --output FILE", "      --vrp X Y Z", "      --fit".
listed = re.findall(r"^ {2}(?:(-[a-zA-Z]), )?\s*(--[a-z-]+)((?: [A-Z][A-Z]*)*)", help_text, re.M)
help_words = set()
for short, long, values in listed:
    help_words.add(long)
    if short:
        help_words.add(short)
    if len(values.split()) == 1:
        help_words.add(long + "=")
words = re.search(r"-W '(--[^']*)'", script)
check(words is not None, "the completion offers a list of options")
offered = set(words.group(1).split()) if words else set()
check(offered == help_words, "the completion's options are --help's: "
      f"only in --help {sorted(help_words - offered)}, only in the completion {sorted(offered - help_words)}")


def choices(option):
    """The words an option takes, as its usage error lists them."""
    err = subprocess.run([renderer, option, "?"], capture_output=True, text=True).stderr
    given = re.search(r"give (.*)\n", err).group(1)
    return given.replace(" or ", ", ").split(", ")


for option in ("--format", "--stage", "--preset"):
    taken = choices(option)
    block = re.search(r"^    " + option + r"\)\n        COMPREPLY=\(\$\(compgen -W '([^']*)'", script, re.M)
    check(block is not None and block.group(1).split() == taken,
          f"{option}: the completion offers {taken}")
    check(all(re.search(r"\b" + re.escape(w) + r"\b", help_text) for w in taken),
          f"{option}: --help names each of {taken}")

bash_completion = "/usr/share/bash-completion/bash_completion"
if os.path.exists(bash_completion):
    probe = r'''source "$1"; source "$2"
offer() { COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
          COMPREPLY=(); _mirador3d_render; echo "${COMPREPLY[*]}"; }
offer mirador3d-render --form
offer mirador3d-render --stage ""
offer mirador3d-render --stage=tr
offer mirador3d-render --obs
offer mirador3d-render --format=j
offer mirador3d-render --preset t
offer mirador3d-render --zoom ""
'''
    got = subprocess.run(["bash", "-c", probe, "_", bash_completion, completion],
                         capture_output=True, text=True).stdout.splitlines()
    check(got == ["--format --format=",
                  "device world normalized camera translate-vrp rotate translate-prp shear translate-window "
                  "scale canonical",
                  "translate-vrp translate-prp translate-window", "--observer", "json",
                  "top trimetric two-point three-point", ""],
          f"bash offers what it should: {got}")
else:
    print("skip bash: bash-completion is not installed")
sys.exit(1 if failures else 0)
