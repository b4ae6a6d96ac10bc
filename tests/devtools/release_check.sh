#!/bin/sh
# Configures a release tree (developer tools off) and compiles only the
# objects that would carry the tools: the developer tools' library, the
# script bindings of every module, the start-up's sign-in and the game
# connection. None of them may hold a developer tool or the developer
# sign-in route.
# Usage: release_check.sh SOURCE_DIR WORK_DIR CXX_COMPILER
set -eu
src=$1
work=$2
cxx=$3
log=$work.log
mkdir -p "$work"
if ! cmake -S "$src" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARN_DEVTOOLS=OFF -DZARN_BENCH=OFF \
     -DCMAKE_CXX_COMPILER="$cxx" >"$log" 2>&1; then
  cat "$log"
  exit 1
fi
objects="src/startup/CMakeFiles/zarn_startup.dir/AllBindings.cpp.o
src/startup/CMakeFiles/zarn_startup.dir/ClientNetWorkHost.cpp.o
src/net/CMakeFiles/zarn_net.dir/connection/NetWorkConnection.cpp.o"
# shellcheck disable=SC2086
if ! cmake --build "$work" --target zarn_devtools $objects >>"$log" 2>&1; then
  cat "$log"
  exit 1
fi
failed=0
library=$(find "$work/src/devtools" -name 'libzarn_devtools.a')
if [ -z "$library" ]; then
  echo "no developer tools library was made"
  exit 1
fi
if nm -C "$library" 2>/dev/null | grep -E ' [TtDdBbRrVvWw] ' | grep -q .; then
  echo "the release build's developer tools library defines symbols:"
  nm -C "$library" | grep -E ' [TtDdBbRrVvWw] ' | head -20
  failed=1
fi
for object in $objects; do
  if nm -C "$work/$object" | grep -E 'DeviceRuntimeDebug|RegisterDevToolsBindings|qxDebug|GodModeUI|DebugUpdatePanel|LoginUI|CameraControlUI' | grep -q .; then
    echo "$object refers to a developer tool:"
    nm -C "$work/$object" | grep -E 'DeviceRuntimeDebug|RegisterDevToolsBindings|qxDebug|GodModeUI|DebugUpdatePanel|LoginUI|CameraControlUI' | head
    failed=1
  fi
  if grep -a -q 'enter_game_debug' "$work/$object"; then
    echo "$object holds the developer sign-in route"
    failed=1
  fi
done
if [ "$failed" -eq 0 ]; then echo "release build: no developer tool and no developer sign-in"; fi
exit "$failed"
