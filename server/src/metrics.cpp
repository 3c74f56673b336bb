/*
 * Counts answered requests by kind and status, a histogram of their durations and two atomic
 * counters, and renders them all as Prometheus text. request() is called once per answer and
 * render() on demand. Both take the same mutex, so a rendering never sees a request half counted.
 */
#include <server/metrics.h>

#include <cstdio>

namespace qelm::server {

namespace {

// Bucket bounds and the sum are written with %.9g, so 0.25 gives "0.25" with no trailing zeros.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

} // namespace

void Metrics::request(std::string_view kind, int status, double seconds) {
    std::lock_guard lock(m_mutex);
    ++m_requests[{std::string(kind), status}];
    ++m_count;
    m_sum += seconds;
    // Only the first bucket whose bound holds the time is incremented. A time above every bound
    // lands in no bucket and shows only in m_count, which is why the +Inf line reports m_count.
    for (std::size_t i = 0; i < kBuckets.size(); ++i)
        if (seconds <= kBuckets[i]) {
            ++m_buckets[i];
            break;
        }
}

std::string Metrics::render(std::size_t searchesWaiting) const {
    std::string out;
    out += "# HELP qelmserve_pedidos_total Requests answered, by status and kind of address.\n"
           "# TYPE qelmserve_pedidos_total counter\n";
    std::lock_guard lock(m_mutex);
    for (const auto& [key, count] : m_requests)
        out += "qelmserve_pedidos_total{tipo=\"" + key.first + "\",status=\"" + std::to_string(key.second) + "\"} " +
               std::to_string(count) + "\n";
    out += "# HELP qelmserve_duracao_segundos Time from a request's start to its answer.\n"
           "# TYPE qelmserve_duracao_segundos histogram\n";
    std::uint64_t cumulative = 0;
    // Prometheus buckets are cumulative: per-bucket counts of 2 and 3 are written as 2 and 5.
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
        cumulative += m_buckets[i];
        out += "qelmserve_duracao_segundos_bucket{le=\"" + number(kBuckets[i]) + "\"} " + std::to_string(cumulative) +
               "\n";
    }
    out += "qelmserve_duracao_segundos_bucket{le=\"+Inf\"} " + std::to_string(m_count) + "\n";
    out += "qelmserve_duracao_segundos_sum " + number(m_sum) + "\n";
    out += "qelmserve_duracao_segundos_count " + std::to_string(m_count) + "\n";
    out += "# HELP qelmserve_conexoes_recusadas_total Connections closed at once by the connection limits "
           "(per client address or in all).\n# TYPE qelmserve_conexoes_recusadas_total counter\n"
           "qelmserve_conexoes_recusadas_total " +
           std::to_string(m_refused.load()) + "\n";
    out += "# HELP qelmserve_buscas_em_espera Searches waiting for a page thread.\n"
           "# TYPE qelmserve_buscas_em_espera gauge\nqelmserve_buscas_em_espera " +
           std::to_string(searchesWaiting) + "\n";
    out += "# HELP qelmserve_falhas_abertura_catalogo_total Times the catalogue could not be opened.\n"
           "# TYPE qelmserve_falhas_abertura_catalogo_total counter\nqelmserve_falhas_abertura_catalogo_total " +
           std::to_string(m_openFailures.load()) + "\n";
    return out;
}

} // namespace qelm::server
