# Shell helper for the scripts that install what Quenvar needs on Debian. Source this file; it
# defines functions only.

# install_missing PACKAGE...: installs those of the Debian packages that are not installed yet,
# with apt-get as root or through sudo; otherwise says which to install and fails. Installs
# nothing, and asks apt nothing, when all are there.
install_missing() {
  local p missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing missing packages: ${missing[*]}"
  local apt_get
  if [[ $(id -u) -eq 0 ]]; then
    apt_get=(apt-get)
  elif command -v sudo >/dev/null 2>&1; then
    apt_get=(sudo apt-get)
  else
    echo "Cannot install packages without root or sudo. Please install: ${missing[*]}" >&2
    return 1
  fi
  if ! { "${apt_get[@]}" update -qq && DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" install -y -qq "${missing[@]}"; }; then
    echo "Could not install these packages: ${missing[*]}" >&2
    echo "Install them by hand (apt-get install ${missing[*]}) and run this script again." >&2
    return 1
  fi
}
