#!/usr/bin/env bash
# Checks every shell script with shellcheck (.shellcheckrc), every CMake file with cmake-lint
# (.cmake-format.yaml) and the C++ of src/ and tests/ with clang-tidy (.clang-tidy). A script
# is a file named *.sh or one whose first line runs a shell; build folders are left out.
# clang-tidy reads the compile commands of the default build and of the Windows build (each
# configured here as the test command configures it) and checks every file of src/ and tests/
# the Linux build compiles, and as the MinGW-w64 cross build compiles them the files only the
# Windows build compiles and the shared ones with a Windows branch of their own; one file a
# process, as many processes as there are cores. Exits non-zero on any finding or a missing
# tool.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in shellcheck cmake-lint clang-tidy-14 python3 x86_64-w64-mingw32-g++-posix; do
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
# The Windows build is configured with the test command's own options, so that the test
# command's configure step later finds it as it would have made it.
echo "clang-tidy: configuring the default and the Windows builds for their compile commands"
cmake --preset default -DSPEEDVANE_BUILD_TESTS=ON -DSPEEDVANE_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --preset windows -DSPEEDVANE_WARNINGS_AS_ERRORS=ON >/dev/null
# clang parses the Windows build's files as its MinGW target does, with the mingw-w64 headers
# of the cross compiler's sysroot (which also keeps the Linux headers of /usr/include out of
# the search) and the cross compiler's own C++ library, the libstdc++ of the POSIX-threads
# compiler the toolchain file names. Clang 14 does not find that libstdc++ by itself: Debian
# keeps it in a GCC folder named "12-posix", which clang does not read as a version. Its
# folders are taken from the compiler's own list of include folders, all but GCC's intrinsics
# headers, of which clang has its own.
windows_triplet=x86_64-w64-mingw32
windows_cxx_folders=()
while IFS= read -r folder; do
    windows_cxx_folders+=("$folder")
done < <("$windows_triplet-g++-posix" -x c++ -E -v /dev/null 2>&1 |
    sed -n '/^#include <\.\.\.> search starts here:$/,/^End of search list\.$/s/^ \(.*\/c++\(\/.*\)\{0,1\}\)$/\1/p')
if [ "${#windows_cxx_folders[@]}" -eq 0 ]; then
    echo "FAIL: $windows_triplet-g++-posix names no folder of its C++ headers"
    exit 1
fi
windows_arguments="--extra-arg=--target=$windows_triplet"$'\n'
windows_arguments+="--extra-arg=--sysroot=/usr/$windows_triplet"
for folder in "${windows_cxx_folders[@]}"; do
    windows_arguments+=$'\n'"--extra-arg=-isystem$folder"
done
export windows_arguments

# A job is a build folder and a file: every file of src/ and tests/ the Linux build compiles;
# every one only the Windows build compiles; and those both compile whose text names _WIN32
# (a branch for Windows, which the Linux build never parses) once more as Windows compiles
# them.
jobs=()
while IFS= read -r -d '' field; do
    jobs+=("$field")
done < <(python3 - "$PWD" <<'PYTHON'
import json, os, re, sys
root = os.path.realpath(sys.argv[1])
folders = tuple(os.path.join(root, name) + os.sep for name in ("src", "tests"))
def compiled(build):
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as commands:
        files = {os.path.realpath(entry["file"]) for entry in json.load(commands)}
    return {name for name in files if name.startswith(folders)}
def windows_branch(name):
    with open(name, encoding="utf-8") as source:
        return re.search(r"\b_WIN32\b", source.read()) is not None
linux, windows = compiled("build/default"), compiled("build/windows")
jobs = [("build/default", name) for name in linux]
jobs += [("build/windows", name) for name in windows if name not in linux or windows_branch(name)]
for build, name in sorted(jobs, key=lambda job: (job[1], job[0])):
    sys.stdout.write(build + "\0" + name + "\0")
PYTHON
)
linux_files=0
windows_files=0
for ((i = 0; i < ${#jobs[@]}; i += 2)); do
    case "${jobs[i]}" in
        build/default) linux_files=$((linux_files + 1)) ;;
        build/windows) windows_files=$((windows_files + 1)) ;;
    esac
done
if [ "$linux_files" -eq 0 ]; then
    echo "FAIL: build/default/compile_commands.json names no file of src/ or tests/"
    exit 1
fi
if [ "$windows_files" -eq 0 ]; then
    echo "FAIL: build/windows/compile_commands.json names no file of src/ or tests/ to check"
    exit 1
fi
echo "clang-tidy: $linux_files files as the Linux build compiles them," \
    "$windows_files as the Windows build does"
# Each file's findings go to a file of their own and are shown once all have run, so that the
# output of parallel runs never interleaves.
findings=$(mktemp -d)
trap 'rm -rf "$findings"' EXIT
tidy_one() {
    local findings=$1 build=$2 file=$3
    local report arguments=()
    report="$findings/${build#build/}_$(printf '%s' "${file#"$PWD"/}" | tr / _)"
    if [ "$build" = build/windows ]; then
        mapfile -t arguments <<<"$windows_arguments"
        echo "${file#"$PWD"/}, as the Windows build compiles it:" >"$report"
    fi
    if ! clang-tidy-14 -p "$build" --quiet "${arguments[@]}" "$file" >>"$report" 2>&1; then
        mv "$report" "$report.failed"
    fi
}
export -f tidy_one
printf '%s\0' "${jobs[@]}" |
    xargs -0 -n 2 -P "$(nproc)" bash -c 'tidy_one "$@"' tidy_one "$findings"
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
