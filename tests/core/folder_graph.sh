#!/bin/bash
# Fails when the folders of src include each other in a loop, directly or through others
# (common including platform while platform includes common, say): each folder builds on the
# ones below it only. The edges go to tsort, which refuses a graph with a loop and names it.
set -euo pipefail
src=${1:?usage: folder_graph.sh SRC_FOLDER}
cd "$src"
edges=$(grep -rEo --include='*.h' --include='*.cpp' '^#include "[a-z_0-9]+/' . |
    sed -E 's|^\./([a-z_0-9]+)/[^:]*:#include "([a-z_0-9]+)/$|\1 \2|' |
    awk '$1 != $2' | sort -u)
if [ -z "$edges" ]; then
    echo "no includes between folders found in $src" >&2
    exit 1
fi
if ! order=$(tsort <<<"$edges" 2>&1 >/dev/null); then
    echo "the folders of $src include each other in a loop:" >&2
    echo "$order" >&2
    exit 1
fi
echo "no loop among the folders of $src: $(wc -l <<<"$edges") edges"
