/*
 * Formats and parses the dates of HTTP headers in GMT, and formats the local-time stamp of log
 * lines. parseHttpDate tries three date forms in turn, and each must fill every field and consume
 * the whole text. It then checks the field ranges and converts with timegm, so the result does not
 * depend on the local time zone.
 */
#include <server/httpdate.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace qelm::server {

namespace {

// Fixed English names: the dates of the protocol and of the log never follow the locale.
constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Only the first three characters are compared, and case must match exactly; an unknown name gives
// -1, which valid rejects.
int monthIndex(const char* name) {
    for (std::size_t i = 0; i < kMonths.size(); ++i)
        if (std::strncmp(name, kMonths[i], 3) == 0)
            return static_cast<int>(i);
    return -1;
}

bool valid(const std::tm& tm) {
    return tm.tm_mon >= 0 && tm.tm_mday >= 1 && tm.tm_mday <= 31 && tm.tm_hour >= 0 && tm.tm_hour <= 23 &&
           tm.tm_min >= 0 && tm.tm_min <= 59 && tm.tm_sec >= 0 && tm.tm_sec <= 60;
}

} // namespace

std::string formatHttpDate(std::time_t time) {
    std::tm tm{};
    ::gmtime_r(&time, &tm);
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[static_cast<std::size_t>(tm.tm_wday)],
                  tm.tm_mday, kMonths[static_cast<std::size_t>(tm.tm_mon)], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                  tm.tm_sec);
    return text;
}

std::optional<std::time_t> parseHttpDate(std::string_view text) {
    // Only the first 64 characters are scanned.
    const std::string s(text.substr(0, 64));
    const int size = static_cast<int>(s.size());
    std::tm tm{};
    char month[4] = {};
    char zone[4] = {};
    int year = 0;
    // used receives the %n count of characters consumed; a form is accepted only when that count
    // equals the length of the scanned text, so trailing text makes it fail.
    int used = 0;
    // reset clears whatever a failed attempt stored, so the next form starts from zeros.
    auto reset = [&] {
        tm = {};
        year = used = 0;
    };
    // "Sun, 06 Nov 1994 08:49:37 GMT"
    bool read = std::sscanf(s.c_str(), "%*3s, %2d %3s %4d %2d:%2d:%2d %3s%n", &tm.tm_mday, month, &year, &tm.tm_hour,
                            &tm.tm_min, &tm.tm_sec, zone, &used) == 7 &&
                used == size && std::strcmp(zone, "GMT") == 0;
    if (!read) {
        // "Sunday, 06-Nov-94 08:49:37 GMT"
        reset();
        read = std::sscanf(s.c_str(), "%*[A-Za-z], %2d-%3s-%2d %2d:%2d:%2d %3s%n", &tm.tm_mday, month, &year,
                           &tm.tm_hour, &tm.tm_min, &tm.tm_sec, zone, &used) == 7 &&
               used == size && std::strcmp(zone, "GMT") == 0;
        // Two-digit years below 70 are read as 20xx and the others as 19xx: "94" gives 1994, and
        // "05" gives 2005.
        if (read)
            year += year < 70 ? 2000 : 1900;
    }
    if (!read) {
        // "Sun Nov  6 08:49:37 1994"
        reset();
        // This form has no zone and is taken as GMT; the blank in the format also skips the second
        // blank before a one-digit day.
        read = std::sscanf(s.c_str(), "%*3s %3s %2d %2d:%2d:%2d %4d%n", month, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                           &tm.tm_sec, &year, &used) == 6 &&
               used == size;
    }
    if (!read)
        return std::nullopt;
    tm.tm_mon = monthIndex(month);
    tm.tm_year = year - 1900;
    // Any month accepts days up to 31, and timegm normalises an impossible day such as 31 Feb into
    // the next month; second 60 allows a leap second.
    if (!valid(tm))
        return std::nullopt;
    return ::timegm(&tm);
}

std::string formatLogDate(std::time_t time) {
    std::tm tm{};
    ::localtime_r(&time, &tm);
    // tm_gmtoff is in seconds east of UTC: -10800 gives -180 minutes, which is written as "-0300".
    long offset = tm.tm_gmtoff / 60;
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0)
        offset = -offset;
    char text[48];
    std::snprintf(text, sizeof text, "[%02d/%s/%04d:%02d:%02d:%02d %c%02ld%02ld]", tm.tm_mday,
                  kMonths[static_cast<std::size_t>(tm.tm_mon)], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  sign, offset / 60, offset % 60);
    return text;
}

} // namespace qelm::server
