#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::server {

// The JSON interface for other programs (budget tools, spreadsheets, an intranet): "/api/v1/...".
inline constexpr std::string_view kApiPrefix = "/api/v1/";

// The health address for load balancers and monitors: 200 with the catalogue's identity, 503 when it cannot be read.
inline constexpr std::string_view kHealthPath = "/saude";

// The metrics of the server in the Prometheus text format.
inline constexpr std::string_view kMetricsPath = "/metricas";

// Whether the target is one of the JSON interface's, which answers its errors in JSON too.
bool isApiTarget(std::string_view target);

// A request to the JSON interface, read from its target. Names and values are
// percent-decoded ("+" is a blank) and must be UTF-8 without NUL; the first of
// each name counts. `error` is set (and the rest left incomplete) when the
// target cannot be read: the client gets it as a 400.
struct ApiRequest {
    std::vector<std::string> path; // the segments after "/api/v1/", decoded
    std::map<std::string, std::string> params;
    std::string error;

    // A parameter's value; nullopt when the query does not name it.
    std::optional<std::string_view> param(std::string_view name) const;
};

ApiRequest parseApiRequest(std::string_view target);

// The page of a list asked for: `pagina` from 1, `limite` from 1 to kMaxLimit (default kDefaultLimit).
struct ApiPaging {
    static constexpr std::int64_t kDefaultLimit = 50;
    static constexpr std::int64_t kMaxLimit = 500;
    static constexpr std::int64_t kMaxPage = 1'000'000;

    std::int64_t page = 1;
    std::int64_t limit = kDefaultLimit;
    std::int64_t offset() const { return (page - 1) * limit; }
};

// The paging of a request; the text of the error when `pagina` or `limite` is not a number in range.
std::optional<ApiPaging> apiPaging(const ApiRequest& request, std::string& error);

} // namespace qelm::server
