#!/usr/bin/env bash
# Checks every shell script with shellcheck (.shellcheckrc) and every CMake file with
# cmake-lint (.cmake-format.yaml). A script is a file named *.sh or one whose first line runs
# a shell; build folders are left out. Exits non-zero on any finding or a missing tool.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in shellcheck cmake-lint; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is not installed (tools/install-dependencies.sh installs it)"
        exit 1
    fi
done

shell_files=()
cmake_files=()
while IFS= read -r -d '' file; do
    case "$file" in
        */CMakeLists.txt | *.cmake) cmake_files+=("$file") ;;
        *.sh) shell_files+=("$file") ;;
        *)
            if [ -x "$file" ] && head -n 1 "$file" | grep -qE '^#!.*[/ ](ba|da)?sh( |$)'; then
                shell_files+=("$file")
            fi
            ;;
    esac
done < <(find . \( -path './build*' -o -path ./.git \) -prune -o -type f -print0 | sort -z)

echo "shellcheck: ${#shell_files[@]} scripts"
shellcheck "${shell_files[@]}"
echo "cmake-lint: ${#cmake_files[@]} CMake files"
cmake-lint --suppress-decorations "${cmake_files[@]}"
