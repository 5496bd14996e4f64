#!/usr/bin/env bash
# debian-archives.sh on an apt configuration written as real ones are: comments, options in brackets,
# several URIs, disabled and foreign sources, an embedded key, other suites, files apt does not read.
set -u
here=$(cd "$(dirname "$0")" && pwd)
etc=$(mktemp -d)
trap 'rm -rf "$etc"' EXIT
mkdir "$etc/parts"
cat > "$etc/sources.list" << 'EOF'
# deb http://commented.example/debian bookworm main
deb [ arch=amd64 signed-by=/etc/keys/one.gpg ] http://one.example/debian/ bookworm main contrib # a mirror
deb-src http://two.example/debian bookworm main
deb http://one.example/debian bookworm-updates main
deb cdrom:[Debian GNU/Linux 12]/ bookworm main
deb http://other-suite.example/debian trixie main
EOF
cat > "$etc/parts/a.sources" << 'EOF'
# written by hand
Types: deb deb-src
URIs: http://three.example/debian
 http://four.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://disabled.example/debian
Suites: bookworm
Components: main
Enabled: no

types: deb
uris: https://lower-case.example/debian http://two.example/debian
# a comment inside a paragraph
suites: bookworm
components: main
signed-by:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGQ
 -----END PGP PUBLIC KEY BLOCK-----
EOF
cat > "$etc/parts/b.sources" << 'EOF'
Types: deb
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main
EOF
cat > "$etc/parts/c.list" << 'EOF'
deb	http://tab.example/debian	bookworm	main
EOF
echo 'deb http://ignored.example/debian bookworm main' > "$etc/parts/d.list.disabled"

cat > "$etc/expected" << 'EOF'
http://one.example/debian /etc/keys/one.gpg
http://two.example/debian -
http://three.example/debian /usr/share/keyrings/debian-archive-keyring.gpg
http://four.example/debian /usr/share/keyrings/debian-archive-keyring.gpg
https://lower-case.example/debian -
http://tab.example/debian -
EOF
bash "$here/debian-archives.sh" bookworm "$etc/sources.list" "$etc/parts" > "$etc/actual" || exit 1
if ! diff -u "$etc/expected" "$etc/actual"; then
    echo "FAIL: the archives for bookworm (- expected, + printed)"
    exit 1
fi
# No sources.list at all, as on a system that only has deb822 files.
rm "$etc/sources.list"
printf 'http://security.example/debian-security -\n' > "$etc/expected"
bash "$here/debian-archives.sh" bookworm-security "$etc/sources.list" "$etc/parts" > "$etc/actual" || exit 1
if ! diff -u "$etc/expected" "$etc/actual"; then
    echo "FAIL: the archives for bookworm-security without a sources.list"
    exit 1
fi
echo "ok: the archives apt's configuration names"
