#!/usr/bin/env bash
# Authenticode signing of the programs and the installer packages with
# osslsigncode, used by scripts/package.sh; off unless a key is given.
#   scripts/sign.sh enabled         exit status 0 when a key is given
#   scripts/sign.sh sign FILE...    signs each file in place, then verifies it
#   scripts/sign.sh verify FILE...  verifies each file's signature and chain
#   scripts/sign.sh describe FILE   one line: who signed it and whether the
#                                   signature is timestamped, or "not signed"
# The key, from the environment:
#   HOLDRIM2_SIGN_PFX=file.pfx             a PKCS#12 file with key and chain, or
#   HOLDRIM2_SIGN_PKCS11_KEY=pkcs11:...    a key in a token (RFC 7512 URI), with
#   HOLDRIM2_SIGN_PKCS11_MODULE=lib.so     the token's PKCS#11 module (softhsm2's,
#                                          a smart card's, a cloud HSM's) and
#   HOLDRIM2_SIGN_CERTS=chain.pem          the certificate and its chain (PEM);
#   HOLDRIM2_SIGN_PASSWORD_FILE=file       the PFX's password or the token's PIN
#                                          (first line), never on a command line;
#   HOLDRIM2_SIGN_TIMESTAMP=url            an RFC 3161 timestamp server, so that
#                                          signatures outlive the certificate.
# Verification trusts HOLDRIM2_SIGN_CA (PEM), else the system's certificates;
# for the timestamp HOLDRIM2_SIGN_TSA_CA, else the system's (public timestamp
# servers are under public authorities, a code-signing root may be private).
set -euo pipefail

die() { echo "sign.sh: $*" >&2; exit 1; }

enabled() { [[ -n ${HOLDRIM2_SIGN_PFX:-} || -n ${HOLDRIM2_SIGN_PKCS11_KEY:-} ]]; }

system_ca=/etc/ssl/certs/ca-certificates.crt
ca=${HOLDRIM2_SIGN_CA:-$system_ca}
tsa_ca=${HOLDRIM2_SIGN_TSA_CA:-$system_ca}

key_options() {
  if [[ -n ${HOLDRIM2_SIGN_PFX:-} && -n ${HOLDRIM2_SIGN_PKCS11_KEY:-} ]]; then
    die "HOLDRIM2_SIGN_PFX and HOLDRIM2_SIGN_PKCS11_KEY are both set: give one key"
  fi
  if [[ -n ${HOLDRIM2_SIGN_PFX:-} ]]; then
    [[ -f $HOLDRIM2_SIGN_PFX ]] || die "no PFX file $HOLDRIM2_SIGN_PFX"
    options=(-pkcs12 "$HOLDRIM2_SIGN_PFX")
  else
    [[ -n ${HOLDRIM2_SIGN_PKCS11_MODULE:-} ]] ||
      die "HOLDRIM2_SIGN_PKCS11_KEY needs HOLDRIM2_SIGN_PKCS11_MODULE"
    [[ -f ${HOLDRIM2_SIGN_CERTS:-} ]] ||
      die "HOLDRIM2_SIGN_PKCS11_KEY needs HOLDRIM2_SIGN_CERTS, the certificate chain"
    options=(-pkcs11module "$HOLDRIM2_SIGN_PKCS11_MODULE" -certs "$HOLDRIM2_SIGN_CERTS"
             -key "$HOLDRIM2_SIGN_PKCS11_KEY")
  fi
  if [[ -n ${HOLDRIM2_SIGN_PASSWORD_FILE:-} ]]; then
    [[ -f $HOLDRIM2_SIGN_PASSWORD_FILE ]] || die "no password file $HOLDRIM2_SIGN_PASSWORD_FILE"
    options+=(-readpass "$HOLDRIM2_SIGN_PASSWORD_FILE")
  fi
  [[ -n ${HOLDRIM2_SIGN_TIMESTAMP:-} ]] && options+=(-ts "$HOLDRIM2_SIGN_TIMESTAMP")
  options+=(-h sha256 -n Holdrim2)
}

# Prints osslsigncode's report; fails unless the signature holds over the
# file's bytes and its chain ends in a trusted certificate, and, when there
# is a timestamp, the timestamp's too: osslsigncode passes a file whose
# timestamp fails as though it had none, while the certificate is valid.
verify_one() {
  local report
  if ! report=$(osslsigncode verify -CAfile "$ca" -TSA-CAfile "$tsa_ca" -in "$1" 2>&1) ||
     grep -q "^Timestamp Server Signature verification: failed" <<<"$report"; then
    printf '%s\n' "$report" >&2
    die "$1: the signature does not verify"
  fi
  printf '%s\n' "$report"
}

sign_one() {
  local file=$1 out="$1.signing"
  rm -f "$out"
  if ! osslsigncode sign "${options[@]}" -in "$file" -out "$out" >"$out.log" 2>&1; then
    cat "$out.log" >&2
    rm -f "$out" "$out.log"
    die "$file: signing failed"
  fi
  rm -f "$out.log"
  mv "$out" "$file"
  local report
  report=$(verify_one "$file")
  if [[ -n ${HOLDRIM2_SIGN_TIMESTAMP:-} ]] &&
     grep -q "^Timestamp is not available" <<<"$report"; then
    die "$file: signed without a timestamp from $HOLDRIM2_SIGN_TIMESTAMP"
  fi
}

describe_one() {
  local report
  report=$(osslsigncode verify -CAfile "$ca" -TSA-CAfile "$tsa_ca" -in "$1" 2>&1) || true
  if ! grep -q "^Signer's certificate:" <<<"$report"; then
    echo "not signed"
    return
  fi
  local subject stamped=no
  subject=$(grep -m1 -E '^\s+Subject: ' <<<"$report" | sed -E 's/^\s+Subject: //')
  grep -q "^Timestamp is not available" <<<"$report" || stamped=yes
  echo "signed by $subject; timestamped: $stamped"
}

command=${1:-}
shift || true
case $command in
  enabled) enabled ;;
  sign)
    enabled || die "no key given (HOLDRIM2_SIGN_PFX or HOLDRIM2_SIGN_PKCS11_KEY)"
    key_options
    for file in "$@"; do sign_one "$file"; done ;;
  verify) for file in "$@"; do verify_one "$file" >/dev/null; done ;;
  describe) (($# == 1)) || die "describe takes one file"; describe_one "$1" ;;
  *) echo "usage: scripts/sign.sh enabled | sign FILE... | verify FILE... | describe FILE" >&2
     exit 2 ;;
esac
