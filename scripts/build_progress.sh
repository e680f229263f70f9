#!/usr/bin/env bash
# build_progress.sh: reads the build's output on its standard input and shows, on one line of the
# terminal, the step counter ("[12/381]") of each step as the step ends. The lines are read one
# at a time as they come (a shell read, not a program that reads its input in blocks), so the
# counter keeps up with the build.
while IFS= read -r line; do
  if [[ $line =~ ^(\[[0-9]+/[0-9]+\]) ]]; then printf '\r%s ' "${BASH_REMATCH[1]}"; fi
done
printf '\r'
