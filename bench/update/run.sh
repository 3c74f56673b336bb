#!/usr/bin/env bash
# Update from the scale-100 sample's edition 1 to an edition 2 in which 5 % of
# the documents and every price changed: bytes downloaded against the full
# package, and the time qelmupdate takes, on loopback.
#
#   bench/update/run.sh [BUILD_DIR] [SCALE]
#
# Prints one line per figure. Needs a build (cmake --build build --target cd)
# and python3 for the test server.
set -euo pipefail

build=$(realpath "${1:-build}")
scale=${2:-100}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
qelmcat=$build/tools/qelmcat/qelmcat
work=$(mktemp -d /tmp/qelm-update-bench-XXXXXX)
server_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

echo "sample at scale $scale in $work"
"$qelmcat" sample "$work/cd1" --scale "$scale" >/dev/null
"$qelmcat" index "$work/cd1" >/dev/null
for program in qelmview qelmupdate setup halvik.so rgsvr.swd utils; do
    cp -a "$build/cd/$program" "$work/cd1/"
done
cp -a "$source_dir"/cd/index.html "$work/cd1/"
sqlite3 "$work/cd1/dbqelmcd.swd" "CREATE TABLE edicao (titulo TEXT, numero INTEGER, referencia TEXT, publicacao TEXT);
    INSERT INTO edicao VALUES ('Catálogo', 1, '2026-11', '2026-11-02');"

cp -a "$work/cd1" "$work/cd2"
sqlite3 "$work/cd2/dbqelmcd.swd" "UPDATE edicao SET numero = 2, referencia = '2026-12', publicacao = '2026-12-01';
    UPDATE tabela_precos SET preco = round(preco * 1.07, 2); UPDATE tabela_materiais SET preco = round(preco * 1.05, 2);
"
documents=$(find "$work/cd2/arvore" -type f | sort)
total_documents=$(printf '%s\n' "$documents" | wc -l)
changed=$(( (total_documents + 19) / 20 ))
printf '%s\n' "$documents" | awk -v n="$total_documents" 'NR % 20 == 0 || NR == n' | head -n "$changed" |
    while read -r document; do printf '\n%% revisto na edição 2\n' >> "$document"; done
echo "documents: $total_documents, changed in edition 2: $changed; every price changed"

"$qelmcat" chave gerar "$work/chave" >/dev/null
"$qelmcat" publicar "$work/cd1" "$work/saida" --chave "$work/chave/edicao.chave"
"$qelmcat" publicar "$work/cd2" "$work/saida" --chave "$work/chave/edicao.chave"

export QELM_ROOT=$work/root XDG_DATA_HOME=$work/xdg
mkdir -p "$QELM_ROOT/system"
cp "$work/cd1/dbqelmcd.swd" "$QELM_ROOT/system/"
cp "$work/chave/edicao.pub" "$QELM_ROOT/system/"

python3 "$source_dir/tests/update/servidor.py" "$work/saida" --registro "$work/registro" > "$work/servidor" &
server_pid=$!
for _ in $(seq 50); do grep -q servidor: "$work/servidor" 2>/dev/null && break; sleep 0.1; done
url=$(sed -n 's/^servidor: //p' "$work/servidor")

start=$(date +%s.%N)
"$work/cd1/qelmupdate" --app-dir "$work/cd1" "$url" > "$work/saida-qelmupdate"
end=$(date +%s.%N)

downloaded=$(awk '{ bytes += $3 } END { print bytes }' "$work/registro")
package=$(awk -F'\t' '$1 == "arquivo" { bytes += $3 } END { print bytes }' "$work/saida/manifesto")
catalogue=$(stat -c %s "$work/cd2/dbqelmcd.swd")
echo "full package of edition 2: $package bytes (catalogue $catalogue bytes)"
echo "downloaded for the update: $downloaded bytes (manifest, signature and changed files)"
awk -v d="$downloaded" -v p="$package" 'BEGIN { printf "downloaded / full package: %.1f %%\n", 100 * d / p }'
awk -v s="$start" -v e="$end" 'BEGIN { printf "qelmupdate time: %.2f s\n", e - s }'
