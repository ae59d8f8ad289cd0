#!/usr/bin/env bash
# Checks every shell script with shellcheck (.shellcheckrc), every CMake file with cmake-lint
# (.cmake-format.yaml) and the C++ of src/ and tests/ with clang-tidy (.clang-tidy). A script
# is a file named *.sh or one whose first line runs a shell; build folders are left out.
# clang-tidy reads the compile commands of the default build (configured here as the test
# command configures it) and checks every file of src/ and tests/ the Linux build compiles,
# one file a process, as many processes as there are cores. Exits non-zero on any finding or a
# missing tool.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in shellcheck cmake-lint clang-tidy-14 python3; do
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

# Configuring is enough for clang-tidy: no file it checks includes one the build generates.
echo "clang-tidy: configuring the default build for its compile commands"
cmake --preset default -DSPEEDVANE_BUILD_TESTS=ON -DSPEEDVANE_WARNINGS_AS_ERRORS=ON >/dev/null
cxx_files=()
while IFS= read -r -d '' file; do
    cxx_files+=("$file")
done < <(python3 - "$PWD" build/default/compile_commands.json <<'PYTHON'
import json, os, sys
root, database = os.path.realpath(sys.argv[1]), sys.argv[2]
folders = tuple(os.path.join(root, name) + os.sep for name in ("src", "tests"))
with open(database, encoding="utf-8") as commands:
    files = {os.path.realpath(entry["file"]) for entry in json.load(commands)}
for name in sorted(name for name in files if name.startswith(folders)):
    sys.stdout.write(name + "\0")
PYTHON
)
if [ "${#cxx_files[@]}" -eq 0 ]; then
    echo "FAIL: build/default/compile_commands.json names no file of src/ or tests/"
    exit 1
fi
echo "clang-tidy: ${#cxx_files[@]} files"
# Each file's findings go to a file of their own and are shown once all have run, so that the
# output of parallel runs never interleaves.
findings=$(mktemp -d)
trap 'rm -rf "$findings"' EXIT
tidy_one() {
    local findings=$1 file=$2
    local report
    report="$findings/$(printf '%s' "${file#"$PWD"/}" | tr / _)"
    if ! clang-tidy-14 -p build/default --quiet "$file" >"$report" 2>&1; then
        mv "$report" "$report.failed"
    fi
}
export -f tidy_one
printf '%s\0' "${cxx_files[@]}" |
    xargs -0 -n 1 -P "$(nproc)" bash -c 'tidy_one "$@"' tidy_one "$findings"
failed=("$findings"/*.failed)
if [ -e "${failed[0]}" ]; then
    for report in "${failed[@]}"; do
        # clang's count of the warnings it parsed past in other people's headers says nothing.
        grep -vE '^[0-9]+ warnings?( and [0-9]+ errors?)? generated\.$' "$report" || true
    done
    echo "FAIL: clang-tidy found faults in ${#failed[@]} files"
    exit 1
fi
echo "clang-tidy: no findings"
