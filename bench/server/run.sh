#!/usr/bin/env bash
# Load benchmark of qelmserve (not a test): wrk against the server's generated
# price page and against nginx serving the same bytes as a static file, then
# the price page again while one client repeats the heaviest search of the
# sample catalogue made a hundred times larger. Everything listens on
# loopback, every run is bounded in time, and the servers started here are
# stopped on exit.
#
# Needs wrk and nginx (Debian packages `wrk` and `nginx`); they are installed
# here with apt-get when missing (as root, or with sudo). The project must be
# built (qelmserve, qelmcat and the cd target): cmake --build --preset dev
#
# Usage: bench/server/run.sh [BUILD_DIR]      (default: build)
#   QELM_BENCH_SECONDS   length of each wrk run (default 10)
#   QELM_BENCH_ROUNDS    nginx and qelmserve runs, taken in turns (default 3; the medians are reported)
#   QELM_BENCH_THREADS   qelmserve --threads (default: its own, one per processor)
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build}
seconds=${QELM_BENCH_SECONDS:-10}
rounds=${QELM_BENCH_ROUNDS:-3}
connections=32
qelmserve=$build/server/qelmserve
qelmcat=$build/tools/qelmcat/qelmcat
cd_dir=$build/cd
price_page='/*010100'

for tool in "$qelmserve" "$qelmcat"; do
    [ -x "$tool" ] || { echo "build the project first: $tool is missing" >&2; exit 1; }
done
[ -f "$cd_dir/dbqelmcd.swd" ] || { echo "build the cd target first: $cd_dir is missing" >&2; exit 1; }

missing=()
for package in wrk nginx; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing ${missing[*]} for the benchmark"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)

work=$(mktemp -d /tmp/qelmserve-bench-XXXXXX)
server_pid=
nginx_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
    [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Starts qelmserve on a folder and sets $server_port.
start_server() {
    [ -n "$server_pid" ] && { kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; }
    local out=$work/server.out
    : >"$out"
    "$qelmserve" --listen 127.0.0.1:0 --per-ip 256 ${QELM_BENCH_THREADS:+--threads "$QELM_BENCH_THREADS"} "$1" \
        >"$out" 2>"$work/server.err" &
    server_pid=$!
    for _ in $(seq 300); do
        grep -q listening "$out" && break
        sleep 0.1
    done
    server_port=$(sed -n 's|.*http://127\.0\.0\.1:\([0-9]*\)/$|\1|p' "$out")
    [ -n "$server_port" ] || { echo "qelmserve did not start:" >&2; cat "$work/server.err" >&2; exit 1; }
}

# wrk for $seconds at $connections connections; prints "REQUESTS_PER_SECOND P99_MS ERRORS".
measure() {
    local report
    report=$(wrk -t2 -c"$connections" -d"${seconds}s" --timeout 5s --latency "$1")
    echo "$report" >>"$work/wrk.log"
    local rps p99 errors
    rps=$(awk '/^Requests\/sec:/ {print $2}' <<<"$report")
    p99=$(awk '$1 == "99%" {v = $2; if (v ~ /us$/) {sub(/us$/, "", v); v /= 1000} else if (v ~ /ms$/) {sub(/ms$/, "", v)} else if (v ~ /s$/) {sub(/s$/, "", v); v *= 1000}; printf "%.2f", v}' <<<"$report")
    errors=$(awk '/Non-2xx or 3xx responses:/ {n += $NF} /Socket errors:/ {n += 1} END {print n + 0}' <<<"$report")
    echo "$rps $p99 $errors"
}

echo "qelmserve benchmark: wrk, $connections connections, ${seconds} s a run, on $(nproc) processors" \
    "(load average $(cut -d' ' -f1 /proc/loadavg) at the start)"
echo

# 1. The price page: qelmserve generating it for every request, nginx sending the same bytes from a file.
start_server "$cd_dir"
mkdir -p "$work/nginx/root" "$work/nginx/tmp"
# nginx's workers run as another user when started as root: they must be able to read the page.
chmod 755 "$work" "$work/nginx" "$work/nginx/root"
curl -sf "http://127.0.0.1:$server_port$price_page" -o "$work/nginx/root/tp.html"
nginx_port=$(free_port)
cat >"$work/nginx/nginx.conf" <<CONF
worker_processes auto;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
    access_log off;
    sendfile on;
    tcp_nopush on;
    keepalive_requests 1000000;
    client_body_temp_path $work/nginx/tmp;
    proxy_temp_path $work/nginx/tmp;
    fastcgi_temp_path $work/nginx/tmp;
    uwsgi_temp_path $work/nginx/tmp;
    scgi_temp_path $work/nginx/tmp;
    types { text/html html; }
    server {
        listen 127.0.0.1:$nginx_port;
        root $work/nginx/root;
    }
}
CONF
"$nginx_bin" -p "$work/nginx" -c "$work/nginx/nginx.conf" &
nginx_pid=$!
for _ in $(seq 50); do curl -sf -o /dev/null "http://127.0.0.1:$nginx_port/tp.html" && break; sleep 0.1; done
cmp -s <(curl -sf "http://127.0.0.1:$nginx_port/tp.html") <(curl -sf "http://127.0.0.1:$server_port$price_page") ||
    { echo "nginx and qelmserve do not send the same page" >&2; exit 1; }

# The two in turns, so that whatever else the machine does weighs on both alike.
: >"$work/nginx.runs"
: >"$work/page.runs"
for round in $(seq "$rounds"); do
    measure "http://127.0.0.1:$nginx_port/tp.html" >>"$work/nginx.runs"
    measure "http://127.0.0.1:$server_port$price_page" >>"$work/page.runs"
done
kill "$nginx_pid"; wait "$nginx_pid" 2>/dev/null || true; nginx_pid=
# The JSON interface's price of a code, on the same server.
api_price='/api/v1/servicos/010101'
: >"$work/api.runs"
for round in $(seq "$rounds"); do
    measure "http://127.0.0.1:$server_port$api_price" >>"$work/api.runs"
done

# The median of a column of the runs.
median() { sort -g <(cut -d' ' -f"$2" "$1") | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
nginx_rps=$(median "$work/nginx.runs" 1) nginx_p99=$(median "$work/nginx.runs" 2)
page_rps=$(median "$work/page.runs" 1) page_p99=$(median "$work/page.runs" 2)
nginx_errors=$(awk '{n += $3} END {print n + 0}' "$work/nginx.runs")
page_errors=$(awk '{n += $3} END {print n + 0}' "$work/page.runs")

printf '%-44s %12s %10s %8s\n' "price page ($(wc -c <"$work/nginx/root/tp.html") bytes), median of $rounds" "requests/s" "p99 ms" "errors"
printf '%-44s %12.0f %10s %8s\n' "nginx, static file" "$nginx_rps" "$nginx_p99" "$nginx_errors"
printf '%-44s %12.0f %10s %8s\n' "qelmserve, generated" "$page_rps" "$page_p99" "$page_errors"
paste -d' ' "$work/nginx.runs" "$work/page.runs" |
    awk '{printf "  round %d: nginx %.0f/s p99 %s ms, qelmserve %.0f/s p99 %s ms, ratio %.2f\n", NR, $1, $2, $4, $5, $4 / $1}'
awk -v a="$page_rps" -v b="$nginx_rps" 'BEGIN {printf "qelmserve / nginx throughput: %.2f (goal: at least 0.50)\n", a / b}'
awk -v p="$page_p99" 'BEGIN {printf "qelmserve p99: %.2f ms (goal: under 20 ms)\n", p}'
api_rps=$(median "$work/api.runs" 1) api_p99=$(median "$work/api.runs" 2)
printf '%-44s %12.0f %10s %8s\n' "qelmserve, JSON price of a code" "$api_rps" "$api_p99" \
    "$(awk '{n += $3} END {print n + 0}' "$work/api.runs")"
awk -v a="$api_rps" -v b="$page_rps" 'BEGIN {printf "JSON price / price page throughput: %.2f (goal: at least 1)\n\n", a / b}'

# 2. The same price page while one client repeats the heaviest search of the sample made a hundred times larger.
"$qelmcat" sample "$work/cd100" --scale 100 >/dev/null
start_server "$work/cd100"
candidates=(
    "/sm.html?desc_servico=de+&botao_buscar2=buscar"
    "/sm.html?desc_servico=%E7%F5es&botao_buscar2=buscar"
    "/sm.html?codigo=01&botao_buscar=buscar"
    "/tm.html?busca_codigo=&busca_desc=a&selecao=grupo&Submit=buscar"
    "/tm.html?busca_codigo=&busca_desc=a&selecao=preco&Submit=buscar"
    "/tm.html?busca_codigo=M&busca_desc=&selecao=preco&Submit=buscar"
)
heaviest= heaviest_time=0
for search in "${candidates[@]}"; do
    took=$(curl -sf -o /dev/null -w '%{time_total}' "http://127.0.0.1:$server_port$search")
    if awk -v t="$took" -v m="$heaviest_time" 'BEGIN {exit !(t > m)}'; then
        heaviest=$search heaviest_time=$took
    fi
done
size=$(curl -sf "http://127.0.0.1:$server_port$heaviest" | wc -c)
echo "heaviest search of the scale-100 sample: $heaviest ($heaviest_time s, $size bytes, the first part of 500 rows)"

read -r alone_rps alone_p99 alone_errors < <(measure "http://127.0.0.1:$server_port$price_page")
searches=$work/searches
: >"$searches"
(
    end=$((SECONDS + seconds + 1))
    while [ $SECONDS -lt $end ]; do
        curl -s -o /dev/null -w '%{time_total}\n' "http://127.0.0.1:$server_port$heaviest" >>"$searches"
    done
) &
searcher=$!
sleep 0.5
read -r busy_rps busy_p99 busy_errors < <(measure "http://127.0.0.1:$server_port$price_page")
wait "$searcher"

printf '\n%-44s %12s %10s %8s\n' "price page, scale-100 catalogue" "requests/s" "p99 ms" "errors"
printf '%-44s %12.0f %10s %8s\n' "alone" "$alone_rps" "$alone_p99" "$alone_errors"
printf '%-44s %12.0f %10s %8s\n' "while the heaviest search repeats" "$busy_rps" "$busy_p99" "$busy_errors"
awk '{n++; s += $1} END {printf "searches answered meanwhile: %d, %.2f s each on average\n", n, n ? s / n : 0}' "$searches"
awk -v p="$busy_p99" 'BEGIN {printf "price page p99 beside the search: %.2f ms (goal: under 50 ms)\n", p}'
