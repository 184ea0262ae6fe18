#!/usr/bin/env bash
# tools/check-fresh.sh: tries the README's play and test commands as a new user would, on a bare
# Debian system made for the purpose, and removes that system afterwards.
#
#   tools/check-fresh.sh [--release bookworm|trixie] [--cold] [--cpus LIST] [--recommends]
#                        [--with PACKAGE,...]
#
# Run as root on Debian. It makes a minimal Debian 12 (bookworm, the default) or 13 (trixie) with
# mmdebstrap (--variant=apt, plus git and ca-certificates, as a new user's clone needs them) from
# this machine's own apt sources, in a folder under /var/tmp; clones the project's committed HEAD
# into it; runs ./tools/play.sh there until the game's window shows on an X server of the check's
# own, then ./tools/test.sh; and prints how long each step took, and the first failure with its
# log. This machine keeps its apt sources and packages (mmdebstrap, Xvfb and xwininfo are
# installed if they are missing).
#
#   --release NAME  bookworm (Debian 12) or trixie (Debian 13)
#   --cold          hand in no Qt for Windows: the test command builds it from scratch
#   --cpus LIST     run the two commands on these CPUs only (taskset -c LIST), which is also the
#                   number of cores the commands see
#   --recommends    the commands install every package with the packages it recommends, as a
#                   user's apt does (tools/setup.sh's TESSELKA_INSTALL_RECOMMENDS=1): Qt's
#                   libraries then bring the GTK platform theme, among others
#   --with LIST     install these packages in the system first, as a player's desktop has them
#                   (plasma-integration: KDE Plasma's platform theme), with their recommended
#                   packages under --recommends
#
# Qt for Windows takes minutes to build. Unless --cold is given, the builds that fit the release
# are handed in read-only: this machine's own (~/.cache/tesselka, the one of the user who runs
# sudo) when the release is the machine's, and the one an earlier check built for the release,
# which the check keeps in ~/.cache/tesselka-check-fresh/<release>, with the last run's logs.
#
# Everything runs inside functions, so that bash has read the whole file before it starts: an
# edit of the file while a check runs does not reach that check.
# shellcheck disable=SC2317 # the traps and the sessions call the cleanup and in_system
set -euo pipefail

usage() {
  sed -n '4,30s/^# \{0,1\}//p' "${BASH_SOURCE[0]}" >&2
  exit 2
}

say() { printf 'check-fresh: %s\n' "$*"; }

# One line of the summary: the step, its seconds, what it found.
report() {
  printf '  %-7s %6d s  %s\n' "$1" "$((SECONDS - step_started))" "$2" | tee -a "$logs/summary"
}

# The mount points under the system, deepest first.
mounts_under_root() {
  awk -v root="$root" '$5 == root || index($5, root "/") == 1 { print $5 }' /proc/self/mountinfo |
    sort -r
}

# The ids of the processes that run inside the system.
processes_in_root() {
  local proc
  for proc in /proc/[0-9]*; do
    [[ $(readlink "$proc/root" 2>/dev/null) == "$root" ]] && echo "${proc#/proc/}"
  done
  return 0
}

# Ends every process that runs inside the system: asked first, then killed.
end_processes_in_root() {
  local signal left
  for signal in TERM KILL; do
    left=$(processes_in_root)
    [[ -n $left ]] || return 0
    # shellcheck disable=SC2086 # one id a word
    kill "-$signal" $left 2>/dev/null
    sleep 2
  done
}

# Ends what the check started: its own sessions by their ids, then every process left running
# inside the system (daemons that packages start, a game that outlived its command), unmounts
# what it mounted, and removes the system only when nothing is mounted under it any more.
cleanup() {
  local status=$? pid point pass left tries
  set +e
  trap - EXIT INT TERM HUP
  [[ -n ${work:-} ]] || exit "$status"
  for pid in "${running[@]}"; do
    kill -TERM -- "-$pid" 2>/dev/null
  done
  # mmdebstrap unmounts what it mounted in the system when it ends.
  for ((tries = 0; tries < 100; tries++)); do
    left=""
    for pid in "${running[@]}"; do
      kill -0 "$pid" 2>/dev/null && left=$pid
    done
    [[ -n $left ]] || break
    sleep 0.1
  done
  end_processes_in_root
  for pid in "${running[@]}"; do
    kill -KILL -- "-$pid" 2>/dev/null
  done
  for ((pass = 0; pass < 5; pass++)); do
    [[ -z $(mounts_under_root) ]] && break
    for point in $(mounts_under_root); do
      umount "$point" 2>/dev/null
    done
    [[ -z $(mounts_under_root) ]] || sleep 1
  done
  if [[ -n $(mounts_under_root) ]]; then
    echo "check-fresh: still mounted, so $work is kept:" >&2
    mounts_under_root >&2
    exit 1
  fi
  rm -rf --one-file-system "$work"
  exit "$status"
}

# Removes the systems that earlier checks of this release left when they were killed outright:
# what still runs in them first, and only what nothing is mounted on. The lock says that no
# check of the release runs now.
remove_stale_systems() {
  local stale
  for stale in /var/tmp/tesselka-check-fresh-"$release".*; do
    [[ -d $stale ]] || continue
    root=$stale/root
    end_processes_in_root
    if [[ -n $(processes_in_root) || -n $(mounts_under_root) ]]; then
      say "an earlier check left $stale, which is still in use: remove it by hand"
    else
      rm -rf --one-file-system "$stale"
      say "removed $stale, which an earlier check left"
    fi
  done
  root=""
}

# Starts a command in a session of its own (setsid runs it in place, so its id is the session's),
# which the cleanup ends as a whole. The check's lock stays with the check.
start_session() {
  local log=$1
  shift
  setsid "$@" >"$log" 2>&1 </dev/null 9>&- &
  session=$!
  running+=("$session")
}

# Forgets a session that has ended.
ended() {
  local pid kept=()
  for pid in "${running[@]}"; do
    [[ $pid == "$1" ]] || kept+=("$pid")
  done
  running=("${kept[@]}")
}

# Runs a step and waits for it; waiting in the shell lets an interrupt reach the check at once.
run_step() {
  local status=0
  start_session "$@"
  wait "$session" || status=$?
  ended "$session"
  return "$status"
}

# Runs a shell command in the system as root, with the environment of a new login, in the
# project's folder (a session's command, hence exported with root, cpus and DISPLAY_FOR_SYSTEM).
in_system() {
  local prefix=()
  [[ -n $cpus ]] && prefix=(taskset -c "$cpus")
  "${prefix[@]}" chroot "$root" env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash \
    TERM=dumb LANG=C.UTF-8 PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    ${DISPLAY_FOR_SYSTEM:+DISPLAY="$DISPLAY_FOR_SYSTEM"} \
    ${recommends:+TESSELKA_INSTALL_RECOMMENDS=1} \
    bash --login -c "cd ~/tesselka && $1"
}

# Prints the first failed test of a CTest run with its output and the last lines of the game's
# own logs among its artefacts (where the sanitizers write), else the first build error, else the
# log's last lines.
first_failure() {
  local log=$1 block artefact
  block=$(awk '
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
      if (found) exit
      if ($0 ~ /\*\*\*/) found = 1
    }
    found { print }' "$log")
  [[ -n $block ]] || block=$(sed -n '/^FAILED: /,$p' "$log" | head -n 60)
  if [[ -n $block ]]; then
    head -n 300 <<<"$block"
    while read -r artefact; do
      [[ -s $root$artefact ]] || continue
      echo "---- the last lines of $artefact ----"
      tail -n 25 "$root$artefact"
    done < <(grep -oE '/root/tesselka/build/[^ ]*/tesselka[^/ ]*\.log' <<<"$block" | sort -u)
  else
    tail -n 40 "$log"
  fi
}

# Ends the check at a failed step: the step's line, the first failure, and the test logs and
# screenshots of the builds, kept with the check's logs.
fail_step() {
  local name=$1 what=$2 log=$3 build
  report "$name" "FAILED: $what"
  echo
  echo "---- the first failure, from $log ----"
  first_failure "$log"
  echo "----"
  keep_qt
  for build in test sanitize windows; do
    [[ -d $root/root/tesselka/build/$build/Testing ]] || continue
    mkdir -p "$logs/$build"
    cp -r "$root/root/tesselka/build/$build/Testing/Temporary" "$logs/$build/" 2>/dev/null
    if [[ -d $root/root/tesselka/build/$build/tests/e2e-artifacts ]]; then
      cp -r "$root/root/tesselka/build/$build/tests/e2e-artifacts" "$logs/$build/" 2>/dev/null
    fi
  done
  say "the logs are kept in $logs"
  printf '  %-7s %6d s  FAIL\n' total "$((SECONDS - started))" | tee -a "$logs/summary"
  exit 1
}

# Qt for Windows as the test command built it in the system, kept for the next check of this
# release.
keep_qt() {
  local folder name built
  built=$(grep -m 1 -E '^Qt for Windows built in ' "$logs/test.log" 2>/dev/null || true)
  for folder in "$root"/root/.cache/tesselka/qt-*-mingw64-*; do
    name=${folder##*/}
    [[ -f $folder/.complete && ! -e $state/$name ]] || continue
    printf '%s\n' "${handed_in[@]}" | grep -qxF "$name" && continue
    mv "$folder" "$state/$name"
    say "Qt for Windows ${built:+(${built#Qt for Windows }) }kept for the next check: $state/$name"
  done
}

# The machine's apt sources as files for mmdebstrap, the machine's suites under the release's
# name (bookworm-updates becomes trixie-updates, and so on), binary entries only.
write_sources() {
  local file
  mkdir -p "$work/sources"
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -e $file ]] || continue
    awk -v from="$host_release" -v to="$release" '
      BEGIN { RS = ""; ORS = "\n\n" }
      {
        types = ""; enabled = 1; n = split($0, lines, "\n"); out = ""
        for (i = 1; i <= n; i++) {
          line = lines[i]
          if (line ~ /^Types:/) { types = line; line = "Types: deb" }
          if (tolower(line) ~ /^enabled:[ \t]*no/) enabled = 0
          if (line ~ /^Suites:/) {
            m = split(substr(line, 8), suites, /[ \t]+/); line = "Suites:"
            for (j = 1; j <= m; j++) if (suites[j] != "") {
              if (suites[j] == from || index(suites[j], from "-") == 1)
                suites[j] = to substr(suites[j], length(from) + 1)
              line = line " " suites[j]
            }
          }
          out = out line "\n"
        }
        if (enabled && types ~ /[ \t]deb([ \t]|$)/) printf "%s\n", out
      }' "$file" >>"$work/sources/machine.sources"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -e $file ]] || continue
    awk -v from="$host_release" -v to="$release" '
      $1 == "deb" {
        i = 2
        if ($i ~ /^\[/) while ($i !~ /\]$/) i++
        suite = $(i + 2)
        if (suite == from || index(suite, from "-") == 1) $(i + 2) = to substr(suite, length(from) + 1)
        print
      }' "$file" >>"$work/sources/machine.list"
  done
  mirrors=()
  for file in "$work/sources/machine.sources" "$work/sources/machine.list"; do
    [[ -s $file ]] && mirrors+=("$file")
  done
  if ((${#mirrors[@]} == 0)) ||
      ! grep -qE "^Suites:(.* )?$release( |$)|^deb .* $release " "${mirrors[@]}"; then
    echo "check-fresh: this machine's apt sources name no suite that becomes '$release'" >&2
    exit 1
  fi
  cp "${mirrors[@]}" "$logs/"
}

# What the commands need of a running system: its kernel's views, terminals, shared memory, and
# the machine's name servers for apt.
mount_system() {
  mount -t proc proc "$root/proc"
  mount -t sysfs -o ro sysfs "$root/sys"
  mount --bind /dev/pts "$root/dev/pts"
  mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
}

# Qt for Windows, handed in read-only where it fits this release; the digest in each folder's
# name tells the test command whether it is the build it wants.
hand_in_qt() {
  local candidates folder name user_cache
  handed_in=()
  if ((cold)); then
    say "Qt for Windows: --cold, none handed in; the test command builds it"
    return
  fi
  candidates=("$state"/qt-*-mingw64-*)
  if [[ $release == "$host_release" ]]; then
    user_cache="${XDG_CACHE_HOME:-$HOME/.cache}"
    if [[ -n ${SUDO_USER:-} ]]; then
      user_cache="$(getent passwd "$SUDO_USER" | cut -d: -f6)/.cache"
    fi
    candidates+=("$user_cache"/tesselka/qt-*-mingw64-*)
  fi
  for folder in "${candidates[@]}"; do
    [[ -f $folder/.complete ]] || continue
    name=${folder##*/}
    [[ -d $root/root/.cache/tesselka/$name ]] && continue
    mkdir -p "$root/root/.cache/tesselka/$name"
    mount --bind -o ro "$folder" "$root/root/.cache/tesselka/$name"
    handed_in+=("$name")
    say "Qt for Windows handed in read-only: $folder"
  done
  if ((${#handed_in[@]} == 0)); then
    say "Qt for Windows: none built yet for $release; the test command builds it"
  fi
}

# The packages of --with, installed in the system before the commands run, as a player's desktop
# has them.
with_step() {
  local flag=--no-install-recommends
  [[ -n $with ]] || return 0
  step_started=$SECONDS
  [[ -n $recommends ]] && flag=--install-recommends
  if ! run_step "$logs/with.log" bash -c "in_system 'apt-get update -qq &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $flag $with'"; then
    fail_step with "apt-get could not install $with" "$logs/with.log"
  fi
  report with "installed $with${recommends:+, with the packages they recommend}"
}

# The play command, on an X server of the check's own. The X server runs on this machine, not in
# the system, so that nothing of it is installed there before the commands install what they
# need; the game reaches it through the X server's abstract socket, which the system shares with
# the machine as it shares its network.
play_step() {
  local display="" tries play_pid xvfb_pid window="" status id size pid
  step_started=$SECONDS
  : >"$work/display"
  # The X server ends with the check, however the check ends.
  start_session "$logs/xvfb.log" setpriv --pdeathsig TERM \
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display"
  xvfb_pid=$session
  for ((tries = 0; tries < 100; tries++)); do
    display=$(tr -dc 0-9 <"$work/display")
    [[ -n $display ]] && break
    sleep 0.1
  done
  [[ -n $display ]] || fail_step play "Xvfb did not start" "$logs/xvfb.log"

  export DISPLAY_FOR_SYSTEM=":$display"
  start_session "$logs/play.log" bash -c 'in_system ./tools/play.sh'
  play_pid=$session
  while [[ -z $window ]]; do
    if ! kill -0 "$play_pid" 2>/dev/null; then
      status=0
      wait "$play_pid" || status=$?
      fail_step play "./tools/play.sh ended with exit code $status before the window showed" \
        "$logs/play.log"
    fi
    if ((SECONDS - step_started > 1800)); then
      fail_step play "no window in 30 minutes" "$logs/play.log"
    fi
    sleep 1
    # A top-level window titled Tesselka, of the board's client size, mapped and viewable.
    while read -r id size; do
      if [[ $size == 494x451 ]] &&
          xwininfo -display ":$display" -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
        window=$id
      fi
    done < <(xwininfo -display ":$display" -root -children 2>/dev/null |
             sed -n 's/^ *\(0x[0-9a-f]*\) "Tesselka": ([^)]*) *\([0-9]*x[0-9]*\)+.*/\1 \2/p')
  done
  report play "./tools/play.sh showed the game's window (494 x 451) on the check's X server"
  for pid in "$play_pid" "$xvfb_pid"; do
    kill -TERM -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    ended "$pid"
  done
  unset DISPLAY_FOR_SYSTEM
}

test_step() {
  local summaries
  step_started=$SECONDS
  if ! run_step "$logs/test.log" bash -c 'in_system ./tools/test.sh'; then
    fail_step test "./tools/test.sh failed" "$logs/test.log"
  fi
  summaries=$(grep -E '^[0-9]+% tests passed' "$logs/test.log" | sed 's/^/            /' || true)
  report test "./tools/test.sh passed"
  echo "$summaries" | tee -a "$logs/summary"
  if [[ -n $recommends$with ]]; then
    local themes
    themes=$(find "$root"/usr/lib/*/qt6/plugins/platformthemes -name '*.so' -printf '%f ' 2>/dev/null)
    say "Qt's platform themes in the system: ${themes:-none}" | tee -a "$logs/summary"
  fi
  keep_qt
  if ((${#handed_in[@]})) && ! grep -q '^Qt for Windows built in ' "$logs/test.log"; then
    say "the test command used the Qt for Windows handed in"
  fi
}

main() {
  local arguments=("$@")
  release=bookworm cold=0 cpus="" recommends="" with=""
  while (($#)); do
    case $1 in
      --release) (($# >= 2)) || usage; release=$2; shift 2 ;;
      --cold) cold=1; shift ;;
      --cpus) (($# >= 2)) || usage; cpus=$2; shift 2 ;;
      --recommends) recommends=1; shift ;;
      --with) (($# >= 2)) || usage; with=${2//,/ }; shift 2 ;;
      -h | --help) usage ;;
      *) echo "check-fresh: unknown argument '$1'" >&2; usage ;;
    esac
  done
  case $release in
    bookworm) release_name="Debian 12 (bookworm)" ;;
    trixie) release_name="Debian 13 (trixie)" ;;
    *) echo "check-fresh: --release is bookworm or trixie, not '$release'" >&2; exit 2 ;;
  esac
  if (($(id -u) != 0)); then
    echo "check-fresh: run it as root: mmdebstrap and chroot need it" >&2
    exit 2
  fi
  local package
  for package in $with; do
    if [[ ! $package =~ ^[a-z0-9][a-z0-9+.-]+$ ]]; then
      echo "check-fresh: --with takes Debian package names, not '$package'" >&2
      exit 2
    fi
  done
  if [[ -n $cpus ]] && ! taskset -c "$cpus" true 2>/dev/null; then
    echo "check-fresh: --cpus '$cpus' is no CPU list this machine has" >&2
    exit 2
  fi

  # Everything the check mounts lives in a mount namespace of its own, whose mounts never reach
  # the machine's and vanish with the check's last process, however it ends.
  if [[ ${TESSELKA_CHECK_FRESH_NAMESPACE:-} != "$$" ]]; then
    exec unshare --mount --propagation private \
      env TESSELKA_CHECK_FRESH_NAMESPACE="$$" bash "${BASH_SOURCE[0]}" "${arguments[@]}"
  fi

  work="" root="" running=() handed_in=()
  trap cleanup EXIT
  trap 'echo "check-fresh: interrupted" >&2; exit 130' INT
  trap 'echo "check-fresh: stopped" >&2; exit 143' TERM HUP

  project="$(git -C "$(dirname "${BASH_SOURCE[0]}")" rev-parse --show-toplevel)"
  commit="$(git -C "$project" rev-parse HEAD)"
  # shellcheck source=/dev/null # the machine's own release
  host_release="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  [[ -n $host_release ]] || { echo "check-fresh: /etc/os-release names no release" >&2; exit 1; }
  state="${XDG_CACHE_HOME:-$HOME/.cache}/tesselka-check-fresh/$release"
  logs="$state/logs"
  mkdir -p "$state"
  exec 9>"$state/.lock"
  if ! flock -n 9; then
    echo "check-fresh: another check of $release is running (it holds $state/.lock)" >&2
    exit 1
  fi
  rm -rf "$logs"
  mkdir -p "$logs"
  remove_stale_systems
  started=$SECONDS
  step_started=$SECONDS

  local host_needs=() available_gb
  command -v mmdebstrap >/dev/null || host_needs+=(mmdebstrap)
  command -v Xvfb >/dev/null || host_needs+=(xvfb)
  command -v xwininfo >/dev/null || host_needs+=(x11-utils)
  if ((${#host_needs[@]})); then
    say "installing on this machine: ${host_needs[*]}"
    if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${host_needs[@]}" >"$logs/host-install.log" 2>&1; then
      tail -n 20 "$logs/host-install.log" >&2
      exit 1
    fi
  fi
  available_gb=$(($(df --output=avail -k /var/tmp | tail -n 1) / 1024 / 1024))
  if ((available_gb < 25)); then
    echo "check-fresh: /var/tmp has $available_gb GB free; the test command needs about 25 GB" >&2
    exit 1
  fi

  work="$(mktemp -d "/var/tmp/tesselka-check-fresh-$release.XXXXXX")"
  root="$work/root"
  export root cpus recommends
  export -f in_system

  say "$release_name, from this machine's apt sources, in $work"
  say "project $project at $(git -C "$project" log -1 --format='%h %s' "$commit")"
  if [[ -n $recommends ]]; then
    say "every package is installed with the packages it recommends, as a user's apt does"
  fi
  if [[ -n $(git -C "$project" status --porcelain --untracked-files=no) ]]; then
    say "uncommitted changes in the project stay out: the system gets the commit above"
  fi

  write_sources
  step_started=$SECONDS
  if ! run_step "$logs/system.log" mmdebstrap --variant=apt --include=git,ca-certificates \
      "$release" "$root" "${mirrors[@]}"; then
    fail_step system "mmdebstrap could not make the system" "$logs/system.log"
  fi
  report system "mmdebstrap --variant=apt, with git and ca-certificates ($(du -sh "$root" | cut -f1))"

  step_started=$SECONDS
  # shellcheck disable=SC2016 # the inner shell expands its arguments
  if ! run_step "$logs/clone.log" bash -c 'git clone --quiet --no-hardlinks --no-checkout "$1" "$2" &&
      git -C "$2" checkout --quiet -B check-fresh "$3"' clone "$project" "$root/root/tesselka" \
      "$commit"; then
    fail_step clone "git could not clone the project" "$logs/clone.log"
  fi
  report clone "HEAD ${commit:0:12} into /root/tesselka"

  mount_system
  hand_in_qt
  with_step
  play_step
  test_step
  printf '  %-7s %6d s  PASS\n' total "$((SECONDS - started))" | tee -a "$logs/summary"
}

main "$@"
exit
