#!/bin/sh
# Makes the certificates of the HTTPS tests in the folder given (a temporary
# folder of the test): a test certificate authority "ca" with a server
# certificate "server" for 127.0.0.1 that it signs, and a second, unrelated
# authority "rogue" with its own server certificate "rogue-server", which no
# test trusts. Private keys only ever live in that folder.
set -eu
dir=$1
mkdir -p "$dir"
cd "$dir"

make_ca() {  # name
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -sha256 -days 2 \
    -subj "/CN=Zarn test authority $1" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout "$1.key" -out "$1.pem" 2>/dev/null
}

make_server() {  # name ca
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -sha256 -subj "/CN=127.0.0.1" \
    -keyout "$1.key" -out "$1.csr" 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > "$1.ext"
  openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -days 2 -sha256 \
    -extfile "$1.ext" -out "$1.pem" 2>/dev/null
}

make_ca ca
make_server server ca
make_ca rogue
make_server rogue-server rogue
