# shellcheck shell=bash
# A certificate for a local HTTPS front, and the system's trust store with
# it added, for the benches that measure HTTPS as users meet it.

# Writes key.pem and cert.pem for localhost into $1, and $1/store: a copy
# of /etc/ssl/certs that also trusts cert.pem, in the bundle and hashed.
make_tls_store() {
  local dir=$1
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost -addext subjectAltName=DNS:localhost \
    -keyout "$dir/key.pem" -out "$dir/cert.pem" 2>/dev/null
  cp -a /etc/ssl/certs "$dir/store"
  cp "$dir/cert.pem" "$dir/store/ruvelo-bench.pem"
  ln -s ruvelo-bench.pem "$dir/store/$(openssl x509 -hash -noout -in "$dir/cert.pem").0"
  cat "$dir/cert.pem" >>"$dir/store/ca-certificates.crt"
}

# Runs a command with $1/store mounted over /etc/ssl/certs, in a mount
# namespace of its own (as root, or as the root of a user namespace), so
# the system's store is changed for that command alone.
with_tls_store() {
  local dir=$1
  shift
  local unshare_as=(--mount)
  [[ $(id -u) -ne 0 ]] && unshare_as=(--user --map-root-user --mount)
  # shellcheck disable=SC2016 # expanded by the inner shell
  unshare "${unshare_as[@]}" sh -c 'mount --bind "$1" /etc/ssl/certs && shift && exec "$@"' sh "$dir/store" "$@"
}
