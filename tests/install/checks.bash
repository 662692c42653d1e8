# What tests/install/run and tests/install/arm64 share: counting failures, running a step with
# its output kept, making the package and holding it to its file list and to lintian. Sourced;
# the script sets `scratch` (a folder of its own) and `failures=0` first.

fail() {
  echo "install: FAILED: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "install: $*"; }
# Runs a command with its output kept in $scratch/NAME.log; a failure shows it.
run_quietly() {
  local name=$1
  shift
  if ! "$@" >"$scratch/$name.log" 2>&1; then
    fail "$name (exit $?):"
    cat "$scratch/$name.log" >&2
    return 1
  fi
}
# Ends the script with the count of failures.
finish() {
  if ((failures > 0)); then
    echo "install: $failures check(s) failed" >&2
    exit 1
  fi
}

# Makes the package of BUILD (configured with -DCMAKE_INSTALL_PREFIX=/usr) in BUILD/package and
# sets `deb` to it: tarvolink_VERSION_ARCHITECTURE.deb.
make_package() {
  local build=$1 architecture=$2 started=$SECONDS
  rm -rf "$build/package"
  run_quietly cpack-$architecture cpack --config "$build/CPackConfig.cmake" -B "$build/package" || exit 1
  deb=$(echo "$build"/package/tarvolink_*_"$architecture".deb)
  [[ -f $deb ]] || { fail "cpack made no $architecture package: $(ls "$build/package")"; exit 1; }
  pass "$(basename "$deb"), $(stat -c %s "$deb") bytes ($((SECONDS - started)) s)"
}

# The package's files, its architecture and what it depends on, for a Debian ARCHITECTURE.
check_contents() {
  local deb=$1 architecture=$2 multiarch
  multiarch=$(dpkg-architecture -a"$architecture" -qDEB_HOST_MULTIARCH 2>/dev/null)
  local expected_files=(
    ./usr/bin/tarvolink
    "./usr/lib/$multiarch/tarvolink/tarvolink-window.so"
    ./usr/share/applications/tarvolink.desktop
    ./usr/share/bash-completion/completions/tarvolink
    ./usr/share/doc/tarvolink/changelog.gz
    ./usr/share/doc/tarvolink/copyright
    ./usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/tarvolink.png
    ./usr/share/man/man1/tarvolink.1.gz
    ./usr/share/zsh/vendor-completions/_tarvolink
  )
  local actual expected
  actual=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort)
  expected=$(printf '%s\n' "${expected_files[@]}" | sort)
  if [[ $actual == "$expected" ]]; then pass "its ${#expected_files[@]} files"; else
    fail "its files differ from the expected list:"
    diff <(echo "$expected") <(echo "$actual") >&2 || true
  fi
  [[ $(dpkg-deb -f "$deb" Architecture) == "$architecture" ]] ||
    fail "its Architecture is $(dpkg-deb -f "$deb" Architecture), not $architecture"

  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libc6 libstdc++6 libgcc-s1 libsdl2-2.0-0 libpng16-16; do
    [[ ", $depends" == *", $library "* ]] || fail "Depends lacks $library: $depends"
  done
  [[ $(dpkg-deb -f "$deb" Recommends) == ffmpeg ]] || fail "Recommends is not ffmpeg"
  pass "Depends: $depends; Recommends: ffmpeg"
}

# lintian: no error and no warning (its informational tags are shown).
check_lintian() {
  local deb=$1 started=$SECONDS
  # lintian warns that it runs as root (CI's user); its tags are what count.
  lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' >"$scratch/lintian.log" || true
  [[ -s $scratch/lintian.log ]] && sed 's/^/  /' "$scratch/lintian.log"
  if grep -q '^[EW]:' "$scratch/lintian.log"; then fail "lintian reports errors or warnings"; else
    pass "lintian: no error, no warning ($((SECONDS - started)) s)"; fi
}
