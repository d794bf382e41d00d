#!/usr/bin/env bash
# Makes a private test CA and a server certificate for 127.0.0.1/localhost,
# so that clients verify the loopback services' TLS like any other server.
# The CA's name constraints permit only this machine's names (localhost,
# 127.0.0.0/8, ::1), so a client that trusts it can never be fooled about
# another host; its key is deleted once the server certificate is signed.
set -euo pipefail
out="$1"
mkdir -p "$out"
cd "$out"
if [ -s server.pem ] && [ -s server.key ] && [ -s ca.pem ] && [ -f ca.constrained ] && [ ! -e ca.key ]; then
  exit 0
fi
rm -f ca.key ca.pem server.pem server.key ca.constrained
umask 077
openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Pinlore loopback test CA" \
  -keyout ca.key -out ca.pem -addext "basicConstraints=critical,CA:TRUE,pathlen:0" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -addext "nameConstraints=critical,permitted;DNS:localhost,permitted;IP:127.0.0.0/255.0.0.0,permitted;IP:::1/ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff" \
  2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout server.key -out server.csr 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 3650 \
  -extfile server.ext -out server.pem 2>/dev/null
rm -f server.csr server.ext ca.srl ca.key
chmod 644 ca.pem server.pem
chmod 600 server.key
touch ca.constrained
