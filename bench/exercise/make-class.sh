#!/bin/sh
# SPDX-License-Identifier: MIT
# Writes the answer files of a class into FOLDER: the keys of students
# alumno0001 ... alumnoNNNN, every tenth with question 6 answered by an
# identity matrix (a wrong answer, so that the grading traces departures).
# Usage: bench/exercise/make-class.sh TOOL EXERCISE FOLDER COUNT
set -eu
tool=$1 exercise=$2 folder=$3 count=$4
mkdir -p "$folder"
i=1
while [ "$i" -le "$count" ]; do
  id=$(printf 'alumno%04d' "$i")
  "$tool" key "$exercise" --student "$id" -o "$folder/$id.answers"
  if [ $((i % 10)) -eq 0 ]; then
    sed -i 's/^answer\.6=.*/answer.6=1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1/' "$folder/$id.answers"
  fi
  i=$((i + 1))
done
