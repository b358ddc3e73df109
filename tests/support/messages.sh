# shellcheck shell=sh
# message NAME: the programs' fixed line NAME, as messages.h states it.
# Sourced by the package checks.
message() {
  sed -n "s/^inline constexpr char $1\\[\\] = \"\\(.*\\)\";\$/\\1/p" "$(dirname "$0")/../support/messages.h" | grep . ||
    { echo "messages.h states no line $1" >&2; exit 1; }
}
