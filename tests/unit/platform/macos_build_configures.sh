#!/usr/bin/env bash
# The build files hold together for macOS: the whole tree configures with CMake's platform set to
# Darwin (cmake/macos_host_toolchain.cmake with the host's compilers) in a temporary build folder,
# the executable links the macOS native forms, and nothing of the Linux desktop is defined.
# Arguments: the source folder, cmake, the C and C++ compilers and the host's library architecture
# (the folder of its libraries, which stand in for the Mac's).
set -u
source_dir=$1
cmake=$2
c_compiler=$3
cxx_compiler=$4
library_architecture=${5:-}
failures=0

fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! "$cmake" -S "$source_dir" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/macos_host_toolchain.cmake" \
  -DCMAKE_C_COMPILER="$c_compiler" -DCMAKE_CXX_COMPILER="$cxx_compiler" \
  -DCMAKE_LIBRARY_ARCHITECTURE="$library_architecture" >"$work/configure.log" 2>&1; then
  cat "$work/configure.log"
  echo "FAILED: the tree configures for macOS"
  exit 1
fi

if ! grep -q 'set(CMAKE_SYSTEM_NAME "Darwin")' "$work"/build/CMakeFiles/*/CMakeSystem.cmake; then
  fail "the tree was configured for Darwin"
fi

# What the executable is linked from.
inputs=$(ninja -C "$work/build" -t query rackward 2>&1)
for library in src/platform/macos/librackward_native_macos.a src/platform/macos/librackward_native_folders_macos.a; do
  grep -qxF "    | $library" <<<"$inputs" || fail "rackward links $library (inputs: $inputs)"
done
if grep -q 'src/platform/linux' <<<"$inputs"; then
  fail "rackward links no Linux native form (inputs: $inputs)"
fi

targets=$(ninja -C "$work/build" -t targets all 2>&1)
for absent in librackward-window.so librackward-network.so librackward-desktop.so librackward_note_keys_linux.a \
  shell_tests scale_icon fuzz_replay_bridge_message; do
  if grep -q "^$absent:" <<<"$targets"; then fail "a macOS build has no target $absent"; fi
done
for present in rackward macos_native_tests actions_tests notes_tests platform_tests; do
  grep -q "^$present:" <<<"$targets" || fail "a macOS build has the target $present"
done

tests=$("$(dirname "$cmake")/ctest" --test-dir "$work/build" -N 2>&1)
for absent in module_loading invoke_file_commands invoke_note_values install_into_a_temporary_destdir e2e_; do
  if grep -q " $absent" <<<"$tests"; then fail "a macOS build has no test $absent"; fi
done

if [ "$failures" -eq 0 ]; then echo "macOS build configures: all passed"; fi
[ "$failures" -eq 0 ]
